// Cold starts of the two programs under measurement, each in a fresh profile: the bare reference
// (its page posts to a small server here once loaded) and the program (its launcher asks the
// local platform simulator for its content). Both report the time from the start of the process
// to the first request that reaches the other side.
import { spawn, type ChildProcess } from 'node:child_process';
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import type { Simulator } from '../../tools/platform-sim/client.ts';
import { BANNERS } from '../../tools/platform-sim/content/catalogue.ts';
import type { Profile } from '../../tests/support/program.ts';

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

export interface Started {
  child: ChildProcess;
  /** From the start of the process to the first request, in milliseconds. */
  firstRequestMs: number;
}

function exitedEarly(child: ChildProcess, what: string): Promise<never> {
  return new Promise((_, fail) =>
    child.once('exit', (code, signal) => fail(new Error(`${what} ended before its first request (${code ?? signal})`))),
  );
}

function timeout(ms: number, what: string): Promise<never> {
  return new Promise((_, fail) => setTimeout(() => fail(new Error(`${what} sent no request within ${ms} ms`)), ms).unref());
}

/** Starts the reference; resolves once its page has posted. */
export async function startReference(binary: string, profile: Profile, extraArgs: string[] = []): Promise<Started> {
  let arrived: (time: number) => void = () => {};
  const posted = new Promise<number>((done) => (arrived = done));
  const server = createServer((request, response) => {
    if (request.method === 'POST') arrived(Date.now());
    request.resume();
    response.writeHead(204, { 'access-control-allow-origin': '*' }).end();
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  const address = `http://127.0.0.1:${(server.address() as AddressInfo).port}/loaded`;
  try {
    const startedAt = Date.now();
    const child = spawn(binary, [address, ...extraArgs], { env: { ...process.env, ...profile.env }, stdio: 'ignore' });
    try {
      const postedAt = await Promise.race([posted, exitedEarly(child, 'the reference'), timeout(30_000, 'the reference')]);
      return { child, firstRequestMs: postedAt - startedAt };
    } catch (error) {
      child.kill('SIGKILL');
      throw error;
    }
  } finally {
    server.close();
  }
}

/**
 * Starts the program; resolves once its launcher has asked for its content and has fetched every
 * banner picture (the carousel is then playing).
 */
export async function startLauncher(binary: string, profile: Profile, sim: Simulator): Promise<Started> {
  const since = Math.max(0, ...(await sim.requests()).map((r) => r.seq));
  const startedAt = Date.now();
  const child = spawn(binary, [], { env: { ...process.env, ...profile.env }, stdio: 'ignore' });
  const waitForLauncher = async (): Promise<Started> => {
    const deadline = Date.now() + 30_000;
    let firstRequestMs: number | undefined;
    while (Date.now() < deadline && child.exitCode === null && child.signalCode === null) {
      const requests = await sim.requests({ since });
      if (firstRequestMs === undefined && requests.length > 0) firstRequestMs = Date.parse(requests[0].time) - startedAt;
      const pictures = new Set(requests.filter((r) => r.host === 'picture').map((r) => r.path));
      if (firstRequestMs !== undefined && BANNERS.every((b) => pictures.has(b.path))) return { child, firstRequestMs };
      await sleep(10);
    }
    throw new Error('the launcher did not fetch its content and banners within 30 s');
  };
  try {
    return await Promise.race([waitForLauncher(), exitedEarly(child, 'the program')]);
  } catch (error) {
    child.kill('SIGKILL');
    throw error;
  }
}

/** Waits until the simulator has received a request that `test` picks since `since`. */
async function requestArrived(
  sim: Simulator,
  since: number,
  test: (request: { host: string; path: string }) => boolean,
  child: ChildProcess,
  what: string,
): Promise<number> {
  const deadline = Date.now() + 30_000;
  while (Date.now() < deadline && child.exitCode === null && child.signalCode === null) {
    const found = (await sim.requests({ since })).find(test);
    if (found) return Date.parse(found.time);
    await sleep(10);
  }
  throw new Error(`${what} within 30 s`);
}

const isGameRun = (request: { host: string; path: string }) => request.host === 'web' && request.path === '/gamerun';

/**
 * Starts the program in a profile that remembers a sign-in: its launcher signs in by itself and
 * opens the game window. Resolves once the game window's page has asked for the game page.
 */
export async function startGameWindow(binary: string, profile: Profile, sim: Simulator): Promise<Started> {
  const since = Math.max(0, ...(await sim.requests()).map((r) => r.seq));
  const startedAt = Date.now();
  const child = spawn(binary, [], { env: { ...process.env, ...profile.env }, stdio: 'ignore' });
  try {
    const at = await Promise.race([
      requestArrived(sim, since, isGameRun, child, 'the game window did not ask for the game page'),
      exitedEarly(child, 'the program'),
    ]);
    return { child, firstRequestMs: at - startedAt };
  } catch (error) {
    child.kill('SIGKILL');
    throw error;
  }
}

/**
 * Starts the reference showing a page of the simulator (the game page); resolves once it has asked
 * for it. `env` adds to its environment (and its web processes', which inherit it).
 */
export async function startReferencePage(
  binary: string,
  profile: Profile,
  sim: Simulator,
  address: string,
  env: Record<string, string> = {},
): Promise<Started> {
  const since = Math.max(0, ...(await sim.requests()).map((r) => r.seq));
  const startedAt = Date.now();
  const child = spawn(binary, ['--page', address], { env: { ...process.env, ...profile.env, ...env }, stdio: 'ignore' });
  try {
    const at = await Promise.race([
      requestArrived(sim, since, isGameRun, child, 'the reference did not ask for the game page'),
      exitedEarly(child, 'the reference'),
    ]);
    return { child, firstRequestMs: at - startedAt };
  } catch (error) {
    child.kill('SIGKILL');
    throw error;
  }
}
