// The stand-in game's threaded WebAssembly (game/threads: an Emscripten -pthread build), as games
// built so run it: `window.gameThreads.run(threads, rounds)` sums a shared array on 1 to 4
// pthreads and resolves to {sum, expected, ms, threads, isolated, sab}, `expected` being the same
// sum worked out here in plain JavaScript and `ms` the time of the threaded sum alone. It rejects
// with the error's text ("ReferenceError: …") when the module cannot start: a page that is not
// cross-origin isolated has no SharedArrayBuffer. The module loads on the first call only, so the
// page still starts nothing that reaches the network by itself.
import { html, jsonForScript, Markup } from './layout';

/** Where the web host serves the built module's files. */
export const THREADS_GAME_PATH = '/game/threads';

/** The built module's files: its loader, its WebAssembly and the script of its pthreads' workers. */
export const THREADS_GAME_FILES = ['threads-game.js', 'threads-game.wasm', 'threads-game.worker.js'] as const;

/** What `window.gameThreads.run(threads, rounds)` resolves to. */
export interface ThreadsRun {
  sum: number;
  expected: number;
  /** The threaded sum alone, in milliseconds. */
  ms: number;
  threads: number;
  isolated: boolean;
  sab: string;
}

/** What game/threads/threads-game.c is built with: keep the two in step. */
export const THREADS_GAME = {
  loader: `${THREADS_GAME_PATH}/threads-game.js`,
  exportName: 'createThreadsGame',
  valueCount: 1 << 18,
  maxThreads: 4,
  maxRounds: 4096,
} as const;

const SCRIPT = `
(function () {
  var game = ${'${GAME}'};
  var loading = null;
  var expectedByRounds = {};

  // The loader defines game.exportName; the module it makes starts its pool of workers before it resolves.
  function load() {
    if (!loading) {
      loading = new Promise(function (resolve, reject) {
        var script = document.createElement('script');
        script.src = game.loader;
        script.onload = function () {
          script.remove();
          try {
            window[game.exportName]({ onAbort: function (what) { reject(new Error(String(what))); } }).then(resolve, reject);
          } catch (error) {
            reject(error);
          }
        };
        script.onerror = function () {
          script.remove();
          reject(new Error('could not load ' + game.loader));
        };
        document.head.appendChild(script);
      });
      // A module that did not start is not kept: the next call tries again.
      loading.catch(function () { loading = null; });
    }
    return loading;
  }

  // The C program's sum in JavaScript: 32-bit products with Math.imul, exact totals below 2^53.
  function expectedSum(rounds) {
    if (!(rounds in expectedByRounds)) {
      var total = 0;
      for (var i = 0; i < game.valueCount; i++) {
        var value = (Math.imul(i, 0x2C1B3C6D) + 0x297A2D39) >>> 0;
        for (var r = 0; r < rounds; r++) {
          var x = (Math.imul(value, 0x9E3779B1) + r) >>> 0;
          x ^= x >>> 15;
          x = Math.imul(x, 0x85EBCA77);
          x ^= x >>> 13;
          total += x & 0xFFFF;
        }
      }
      expectedByRounds[rounds] = total;
    }
    return expectedByRounds[rounds];
  }

  function wholeNumber(value, max) {
    return typeof value === 'number' && Number.isInteger(value) && value >= 1 && value <= max;
  }

  function run(threads, rounds) {
    if (!wholeNumber(threads, game.maxThreads)) throw new RangeError('threads must be a whole number from 1 to ' + game.maxThreads);
    if (!wholeNumber(rounds, game.maxRounds)) throw new RangeError('rounds must be a whole number from 1 to ' + game.maxRounds);
    return load().then(function (module) {
      var started = performance.now();
      var sum = module._sum_parallel(threads, rounds);
      var ms = performance.now() - started;
      if (sum < 0) throw new Error('the module could not start ' + threads + ' threads');
      return { sum: sum, expected: expectedSum(rounds), ms: ms, threads: threads,
               isolated: self.crossOriginIsolated === true, sab: typeof SharedArrayBuffer };
    });
  }

  window.gameThreads = {
    run: function (threads, rounds) {
      return Promise.resolve().then(function () { return run(threads, rounds); })
        .catch(function (error) { throw new Error(String(error)); });
    }
  };
})();
`;

/** The script that gives the game page `window.gameThreads`. */
export function gameThreads(): Markup {
  return html`<script>${new Markup(SCRIPT.replace('${GAME}', jsonForScript(THREADS_GAME).value))}</script>`;
}
