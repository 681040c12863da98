// Loads the libraries the program is linked against (the build links them as needed or not) and
// ends at once: the floor under the cost of a second launch, which hands over and ends.
int main() { return 0; }
