// The hostile pages the journeys turn on the program's windows (hosts/trap.ts): what they answer,
// and that the request log keeps what a page's server would get.
import { describe, expect, it } from 'vitest';
import type { Simulator } from '../client';
import { TRAP_FULLSCREEN_PATH, TRAP_PASSWORD_PATH, TRAP_PRINT_PATH, TRAP_REALM, TRAP_SEEN_PATH } from '../hosts/trap';
import { http, useSimulatorForFile } from './support';

let sim: Simulator;
useSimulatorForFile((started) => (sim = started));

describe('trap pages', () => {
  it('asks for a password in the realm\'s words until a request brings credentials, and the log keeps them', async () => {
    await sim.reset();
    const asked = await http(`${sim.urls.provider}${TRAP_PASSWORD_PATH}`);
    expect(asked.status).toBe(401);
    expect(asked.headers['www-authenticate']).toBe(`Basic realm="${TRAP_REALM}"`);
    const credentials = `Basic ${Buffer.from('victim01:hunter22').toString('base64')}`;
    const answered = await http(`${sim.urls.provider}${TRAP_PASSWORD_PATH}`, { headers: { authorization: credentials } });
    expect(answered.status).toBe(200);
    const logged = await sim.requests({ host: 'provider', path: TRAP_PASSWORD_PATH });
    expect(logged.map((r) => r.headers.authorization)).toEqual([undefined, credentials]);
  });

  it.each([
    [TRAP_PRINT_PATH, 'window.print()'],
    [TRAP_FULLSCREEN_PATH, 'requestFullscreen()'],
  ])('%s is a page that calls %s', async (path, call) => {
    const reply = await http(`${sim.urls.provider}${path}`);
    expect(reply.status).toBe(200);
    expect(reply.headers['content-type']).toMatch(/^text\/html/);
    expect(reply.text).toContain(call);
  });

  it('answers a beacon with nothing and logs what it says', async () => {
    await sim.reset();
    expect((await http(`${sim.urls.provider}${TRAP_SEEN_PATH}?what=click-1`)).status).toBe(204);
    expect((await sim.requests({ path: TRAP_SEEN_PATH })).map((r) => r.query.what)).toEqual(['click-1']);
  });
});
