// Account service rules and error replies, over real HTTP against a started simulator.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import Database from 'better-sqlite3';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { startSimulator, type Simulator } from '../client';
import { DATABASE_FILE } from '../server';
import { AccountSteps, CLIENT_ID, http, newUsername, SIM_TEST_PORT_OFFSET } from './support';

const SIGNUP = 'POST:/v1/auth/signup';
const SIGNIN = 'POST:/v1/auth/signin:shield_event=lcuser-login3-web-fastreg';

let sim: Simulator;
let dataDir: string;
let steps: AccountSteps;

beforeAll(async () => {
  dataDir = mkdtempSync(join(tmpdir(), 'hxqd-sim-accounts-'));
  sim = await startSimulator({ portOffset: SIM_TEST_PORT_OFFSET, dataDir });
  steps = new AccountSteps(sim.urls.account);
}, 60_000);

afterAll(async () => {
  await sim?.stop();
  rmSync(dataDir, { recursive: true, force: true });
});

beforeEach(async () => {
  await sim.reset();
});

function expectAccountError(reply: { status: number; json: any }, status: number, code: number): void {
  expect(reply.status).toBe(status);
  expect(reply.json.error_code).toBe(code);
  expect(Array.isArray(reply.json.details)).toBe(true);
  expect(typeof reply.json.details.at(-1).message).toBe('string');
}

describe('sign-up and sign-in', () => {
  it('creates an account, registers its session, and refuses the same name again with 6', async () => {
    const name = newUsername();
    const created = await steps.signUp(name, 'abc123');
    expect(created.status).toBe(200);
    expect(typeof created.json.access_token).toBe('string');

    const session = await steps.register(created.json.access_token);
    expect(session.status).toBe(200);
    expect(session.json).toMatchObject({ username: name });
    expect(session.json.user_id).toMatch(/^\d+$/);
    expect(session.json.sessionid).toMatch(/^[0-9a-f]{32}$/);

    const again = await steps.signUp(name, 'abc123');
    expectAccountError(again, 400, 6);
    expect(again.json.details).toEqual([{ message: '账号已存在' }]);
  });

  it.each([
    ['letters only', 'abcdef'],
    ['digits only', '123456'],
    ['too short', 'ab12'],
    ['too long', 'abc123abc123abc123abc'],
  ])('refuses a weak password (%s) with 4010 and creates nothing', async (_label, password) => {
    const name = newUsername();
    expectAccountError(await steps.signUp(name, password), 400, 4010);
    // The name is still free: a good password creates it.
    expect((await steps.signUp(name, 'abc123')).status).toBe(200);
  });

  it('refuses a badly formed name with 4011', async () => {
    expectAccountError(await steps.signUp('ab_cd!', 'abc123'), 400, 4011);
  });

  it('signs in with the right password and refuses a wrong one with 4022', async () => {
    const name = newUsername();
    await steps.signUp(name, 'right123');
    const ok = await steps.signIn(name, 'right123');
    expect(ok.status).toBe(200);
    const session = await steps.register(ok.json.access_token);
    expect(session.json.username).toBe(name);

    const wrong = await steps.signIn(name, 'wrong123');
    expectAccountError(wrong, 400, 4022);
    expect(wrong.json.details.at(-1).message).toBe('密码错误');
  });

  it('signs in to an account made through the control port, whatever its password looks like', async () => {
    const name = newUsername('direct');
    const created = await sim.createAccount(name, 'lettersonly');
    const reply = await steps.signIn(name, 'lettersonly');
    expect(reply.status).toBe(200);
    expect((await steps.register(reply.json.access_token)).json.user_id).toBe(created.user_id);
  });

  it('refuses sign-in to an unknown name with 4021', async () => {
    expectAccountError(await steps.signIn(newUsername('ghost'), 'abc123'), 400, 4021);
  });

  it.each([
    ['client_id', { client_id: 'someone-else' }, 400, 4001],
    ['missing password', { password: undefined }, 400, 4000],
  ])('refuses a sign-up with a bad %s', async (_label, change, status, code) => {
    const token = await steps.captcha(SIGNUP);
    const body = { username: newUsername(), password: 'abc123', client_id: CLIENT_ID, device_id: 'dev', ...change };
    const reply = await http(`${sim.urls.account}/v1/auth/signup`, { headers: { 'x-captcha-token': token }, body });
    expectAccountError(reply, status, code);
  });

  it('refuses a body that is not JSON with 4000', async () => {
    const token = await steps.captcha(SIGNUP);
    const reply = await http(`${sim.urls.account}/v1/auth/signup`, {
      headers: { 'x-captcha-token': token, 'content-type': 'application/json' },
      body: '{"username":',
    });
    expectAccountError(reply, 400, 4000);
  });
});

describe('captcha tokens', () => {
  it('are refused when missing', async () => {
    expectAccountError(await steps.signUpRaw(newUsername(), 'abc123', undefined), 401, 4030);
  });

  it('are used up by their first request, even a refused one', async () => {
    const token = await steps.captcha(SIGNUP);
    const name = newUsername();
    expect((await steps.signUpRaw(name, 'abcdef', token)).json.error_code).toBe(4010);
    expectAccountError(await steps.signUpRaw(name, 'abc123', token), 401, 4030);
  });

  it('are bound to the action they were issued for', async () => {
    const name = newUsername();
    await steps.signUp(name, 'abc123');
    const signInToken = await steps.captcha(SIGNIN, { username: name });
    expectAccountError(await steps.signUpRaw(newUsername(), 'abc123', signInToken), 401, 4031);
    const signUpToken = await steps.captcha(SIGNUP);
    expectAccountError(await steps.signInRaw(name, 'abc123', signUpToken), 401, 4031);
  });

  it('are refused when made up', async () => {
    expectAccountError(await steps.signUpRaw(newUsername(), 'abc123', 'f'.repeat(48)), 401, 4030);
  });

  it.each([
    ['wrong client_id', { client_id: 'x' }, 4001],
    ['action without a path', { action: 'signup' }, 4000],
    ['meta not an object', { meta: 'x' }, 4000],
    ['no device_id', { device_id: '' }, 4000],
  ])('init refuses %s', async (_label, change, code) => {
    const body = { device_id: 'dev', client_id: CLIENT_ID, action: SIGNUP, ...change };
    const reply = await http(`${sim.urls.account}/v1/shield/captcha/init`, { body });
    expectAccountError(reply, 400, code);
  });

  it('init sets the session cookie once, SameSite=Lax, HttpOnly, not Secure', async () => {
    const url = `${sim.urls.account}/v1/shield/captcha/init?platform=davuzor`;
    const body = { device_id: 'dev', client_id: CLIENT_ID, action: SIGNUP };
    const first = await http(url, { body });
    const cookie = String(first.headers['set-cookie']);
    expect(cookie).toMatch(/^lc_shield_sid=[0-9a-f]+; Path=\/; HttpOnly; SameSite=Lax$/);
    const second = await http(url, { body, headers: { cookie: cookie.split(';')[0] } });
    expect(second.headers['set-cookie']).toBeUndefined();
  });
});

describe('risk flags', () => {
  it('give 4002 on sign-up of a new flagged name', async () => {
    const name = newUsername('risky');
    await sim.markRisky(name);
    expectAccountError(await steps.signUp(name, 'abc123'), 403, 4002);
  });

  it('give 6 then 4002 for an existing flagged account signing in with the right password', async () => {
    const name = newUsername('risky');
    await steps.signUp(name, 'abc123');
    await sim.markRisky(name);
    expectAccountError(await steps.signUp(name, 'abc123'), 400, 6);
    expectAccountError(await steps.signIn(name, 'abc123'), 403, 4002);
    // A wrong password is still just a wrong password.
    expectAccountError(await steps.signIn(name, 'nope1234'), 400, 4022);
  });

  it('are cleared by reset', async () => {
    const name = newUsername('risky');
    await sim.markRisky(name);
    await sim.reset();
    expect((await steps.signUp(name, 'abc123')).status).toBe(200);
  });
});

describe('session registration', () => {
  it.each([
    ['a wrong appid', 'good', '1', 400, 4003],
    ['an unknown token', 'bad', '77535', 401, 4004],
  ])('refuses %s', async (_label, which, appid, status, code) => {
    const created = await steps.signUp(newUsername(), 'abc123');
    const token = which === 'good' ? created.json.access_token : 'nope';
    expectAccountError(await steps.register(token, appid), status, code);
  });

  it('gives a new session id at each registration of the same account', async () => {
    const created = await steps.signUp(newUsername(), 'abc123');
    const a = await steps.register(created.json.access_token);
    const b = await steps.register(created.json.access_token);
    expect(a.json.user_id).toBe(b.json.user_id);
    expect(a.json.sessionid).not.toBe(b.json.sessionid);
  });
});

describe('storage', () => {
  it('keeps only salted hashes of passwords', async () => {
    const a = newUsername('hash');
    const b = newUsername('hash');
    await steps.signUp(a, 'same1234pw');
    await steps.signUp(b, 'same1234pw');
    const db = new Database(join(dataDir, DATABASE_FILE), { readonly: true });
    try {
      const rows = db.prepare('SELECT username, password_hash FROM accounts WHERE username IN (?, ?)').all(a, b) as {
        username: string;
        password_hash: string;
      }[];
      expect(rows).toHaveLength(2);
      for (const row of rows) {
        expect(row.password_hash).toMatch(/^scrypt\$\d+\$\d+\$\d+\$[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+$/);
        expect(row.password_hash).not.toContain('same1234pw');
      }
      expect(rows[0].password_hash).not.toBe(rows[1].password_hash);
    } finally {
      db.close();
    }
    // Nor is the password anywhere in the database files.
    for (const file of [DATABASE_FILE, `${DATABASE_FILE}-wal`]) {
      const bytes = (() => {
        try {
          return readFileSync(join(dataDir, file));
        } catch {
          return Buffer.alloc(0);
        }
      })();
      expect(bytes.includes(Buffer.from('same1234pw'))).toBe(false);
    }
  });

  it('keeps accounts across a restart, and wipes them only when asked', async () => {
    const name = newUsername('keep');
    await steps.signUp(name, 'abc123');
    await sim.reset({ wipeAccounts: false });
    await sim.stop();
    sim = await startSimulator({ portOffset: SIM_TEST_PORT_OFFSET, dataDir });
    steps = new AccountSteps(sim.urls.account);

    expect((await steps.signIn(name, 'abc123')).status).toBe(200);
    expect((await steps.signUp(name, 'abc123')).json.error_code).toBe(6);

    await sim.reset({ wipeAccounts: true });
    expect((await steps.signIn(name, 'abc123')).json.error_code).toBe(4021);
  }, 60_000);
});
