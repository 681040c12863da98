// The stand-in game's threaded part: a fixed array in shared memory, summed by 1 to 4 pthreads,
// each over its own slice, with a little hashing per element so that the work is bound by the
// processor rather than by memory. Exact whatever the number of threads: every partial sum is a
// 64-bit integer, and the total (at most 2^46) goes back to JavaScript as an exact double.
#include <emscripten/emscripten.h>
#include <pthread.h>
#include <stdint.h>

#define VALUE_COUNT (1 << 18)
#define MAX_THREADS 4
#define MAX_ROUNDS 4096
#define THREAD_STACK_BYTES (64 * 1024)

static uint32_t values[VALUE_COUNT];

// Filled as the module starts, on the main thread, before any thread can read it.
__attribute__((constructor)) static void fill_values(void) {
  for (uint32_t i = 0; i < VALUE_COUNT; i++) values[i] = i * 0x2C1B3C6Du + 0x297A2D39u;
}

// What one element adds in one round: 16 bits of a hash of the element and the round.
static inline uint32_t element_score(uint32_t value, uint32_t round) {
  uint32_t x = value * 0x9E3779B1u + round;
  x ^= x >> 15;
  x *= 0x85EBCA77u;
  x ^= x >> 13;
  return x & 0xFFFFu;
}

struct slice {
  uint32_t begin, end, rounds;
  uint64_t sum;
};

static void *sum_slice(void *arg) {
  struct slice *s = arg;
  uint64_t sum = 0;
  for (uint32_t r = 0; r < s->rounds; r++)
    for (uint32_t i = s->begin; i < s->end; i++) sum += element_score(values[i], r);
  s->sum = sum;
  return NULL;
}

// The total of every element's score over `rounds` rounds, worked out by `threads` threads;
// -1 when an argument is out of range or a thread could not start.
EMSCRIPTEN_KEEPALIVE double sum_parallel(int threads, int rounds) {
  if (threads < 1 || threads > MAX_THREADS || rounds < 1 || rounds > MAX_ROUNDS) return -1;
  struct slice slices[MAX_THREADS];
  pthread_t ids[MAX_THREADS];
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, THREAD_STACK_BYTES);
  int started = 0;
  for (; started < threads; started++) {
    struct slice *s = &slices[started];
    s->begin = (uint32_t)((uint64_t)VALUE_COUNT * started / threads);
    s->end = (uint32_t)((uint64_t)VALUE_COUNT * (started + 1) / threads);
    s->rounds = (uint32_t)rounds;
    s->sum = 0;
    if (pthread_create(&ids[started], &attr, sum_slice, s) != 0) break;
  }
  pthread_attr_destroy(&attr);
  uint64_t total = 0;
  for (int t = 0; t < started; t++) {
    pthread_join(ids[t], NULL);
    total += slices[t].sum;
  }
  return started == threads ? (double)total : -1;
}
