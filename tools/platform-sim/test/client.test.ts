// The test client: start, stop, and queueing of two simulators that want the same ports.
import { existsSync } from 'node:fs';
import { afterEach, describe, expect, it } from 'vitest';
import { startSimulator, type Simulator } from '../client';
import { parseSimArgs } from '../args';
import { http, SIM_TEST_PORT_OFFSET } from './support';

const started: Simulator[] = [];
afterEach(async () => {
  await Promise.all(started.splice(0).map((s) => s.stop()));
});

async function start(options: Parameters<typeof startSimulator>[0]): Promise<Simulator> {
  const sim = await startSimulator(options);
  started.push(sim);
  return sim;
}

describe('startSimulator', { timeout: 60_000 }, () => {
  it('stops what it started: ports closed and its temporary data folder gone', async () => {
    const sim = await start({ portOffset: SIM_TEST_PORT_OFFSET });
    expect((await http(`${sim.urls.app}/policy/lichuan-user-agreement`)).status).toBe(200);
    await sim.stop();
    await expect(http(`${sim.urls.app}/policy/lichuan-user-agreement`)).rejects.toThrow(/ECONNREFUSED/);
    expect(existsSync(sim.dataDir)).toBe(false);
  });

  it('makes a second simulator on the same ports wait for the first to stop', async () => {
    const first = await start({ portOffset: SIM_TEST_PORT_OFFSET });
    let secondReady = false;
    const second = startSimulator({ portOffset: SIM_TEST_PORT_OFFSET }).then((sim) => {
      secondReady = true;
      started.push(sim);
      return sim;
    });
    await new Promise((r) => setTimeout(r, 1500));
    expect(secondReady).toBe(false);
    await first.stop();
    const sim = await second;
    expect((await http(`${sim.urls.app}/policy/lichuan-user-agreement`)).status).toBe(200);
  });

  it('fails clearly when the simulator cannot start', async () => {
    await expect(startSimulator({ portOffset: SIM_TEST_PORT_OFFSET, settingsFile: '/nonexistent/settings.json' })).rejects.toThrow(
      /exited/,
    );
  });
});

describe('command line', () => {
  it('reads settings, data, repeated origins and the offset', () => {
    expect(
      parseSimArgs(['--settings', 's.json', '--data', 'd', '--allow-origin', 'http://127.0.0.1:5173/', '--allow-origin', 'hxqd://other', '--port-offset', '7']),
    ).toEqual({ settingsPath: 's.json', dataDir: 'd', allowOrigins: ['http://127.0.0.1:5173', 'hxqd://other'], portOffset: 7 });
  });

  it.each([
    [['--data', 'd'], /--settings/],
    [['--settings', 's'], /--data/],
    [['--settings', 's', '--data', 'd', '--port-offset', '-3'], /port-offset/],
    [['--settings', 's', '--data', 'd', '--allow-origin', 'not an origin'], /allow-origin/],
    [['--settings', 's', '--data', 'd', '--bogus'], /bogus/],
  ])('refuses %j', (argv, message) => {
    expect(() => parseSimArgs(argv)).toThrow(message);
  });
});
