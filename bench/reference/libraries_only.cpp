// Starts, loads the libraries the program loads (bench/CMakeLists.txt links the same set) and
// ends at once: the floor under a second launch of the program, which hands over and ends.
int main() { return 0; }
