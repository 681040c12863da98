// Helpers shared by the simulator's own tests: a private port range and a plain HTTP client that
// sends exactly the headers it is given (Origin and Cookie included).
import { request } from 'node:http';
import { afterAll, beforeAll, beforeEach } from 'vitest';
import { startSimulator, type Simulator } from '../client';

/** The simulator's own suites use their own ports, away from those of the program's suites. */
export const SIM_TEST_PORT_OFFSET = 1100;

export const CLIENT_ID = 'Qm-TrLwepZaoKcVb';
export const APP_ID = '77535';
export const GAME_ID = 'r58kqa2nvw3pe0zt9h00';
export const FRONT_END_ORIGIN = 'hxqd://localhost';

export interface HttpReply {
  status: number;
  headers: Record<string, string | string[] | undefined>;
  text: string;
  json: any;
}

export interface HttpOptions {
  method?: string;
  headers?: Record<string, string>;
  /** An object is sent as JSON; a string as it is. */
  body?: unknown;
  timeoutMs?: number;
}

export function http(url: string, options: HttpOptions = {}): Promise<HttpReply> {
  const headers: Record<string, string> = { ...options.headers };
  let payload: string | undefined;
  if (typeof options.body === 'string') payload = options.body;
  else if (options.body !== undefined) {
    payload = JSON.stringify(options.body);
    headers['content-type'] ??= 'application/json';
  }
  return new Promise((resolve, reject) => {
    const req = request(url, { method: options.method ?? (payload === undefined ? 'GET' : 'POST'), headers, timeout: options.timeoutMs, agent: false }, (res) => {
      const chunks: Buffer[] = [];
      res.on('data', (c: Buffer) => chunks.push(c));
      res.on('end', () => {
        const text = Buffer.concat(chunks).toString('utf8');
        let json: unknown;
        try {
          json = JSON.parse(text);
        } catch {
          json = undefined;
        }
        resolve({ status: res.statusCode ?? 0, headers: res.headers, text, json });
      });
    });
    req.on('timeout', () => req.destroy(new Error('client time-out')));
    req.on('error', reject);
    req.end(payload);
  });
}

/** Drives the account service the way the program does. */
export class AccountSteps {
  constructor(private readonly accountOrigin: string, private readonly deviceId = 'd41d8cd98f00b204e9800998ecf8427e') {}

  async captcha(action: string, meta?: unknown): Promise<string> {
    const body: Record<string, unknown> = { device_id: this.deviceId, client_id: CLIENT_ID, action };
    if (meta !== undefined) body.meta = meta;
    const reply = await http(`${this.accountOrigin}/v1/shield/captcha/init?platform=davuzor`, { body });
    if (reply.status !== 200) throw new Error(`captcha init failed: ${reply.status} ${reply.text}`);
    return reply.json.captcha_token;
  }

  signUpRaw(username: string, password: string, token: string | undefined): Promise<HttpReply> {
    return http(`${this.accountOrigin}/v1/auth/signup?platform=davuzor`, {
      headers: token === undefined ? {} : { 'x-captcha-token': token },
      body: { username, password, client_id: CLIENT_ID, device_id: this.deviceId, meta: { account_id: 'Q7K', ad_platform: 'wb' } },
    });
  }

  signInRaw(username: string, password: string, token: string | undefined): Promise<HttpReply> {
    return http(`${this.accountOrigin}/v1/auth/signin?platform=davuzor`, {
      headers: token === undefined ? {} : { 'x-captcha-token': token },
      body: { username, password, client_id: CLIENT_ID, device_id: this.deviceId },
    });
  }

  async signUp(username: string, password: string): Promise<HttpReply> {
    return this.signUpRaw(username, password, await this.captcha('POST:/v1/auth/signup'));
  }

  async signIn(username: string, password: string): Promise<HttpReply> {
    const token = await this.captcha('POST:/v1/auth/signin:shield_event=lcuser-login3-web-fastreg', { username });
    return this.signInRaw(username, password, token);
  }

  register(token: string, appid = APP_ID): Promise<HttpReply> {
    const q = new URLSearchParams({ platform: 'davuzor', token, appid });
    return http(`${this.accountOrigin}/session/v1/register?${q}`);
  }
}

let counter = 0;
/** A fresh valid account name per call (6-20 letters and digits). */
export function newUsername(prefix = 'player'): string {
  counter += 1;
  return `${prefix}${Date.now().toString(36)}${counter}`.slice(0, 20);
}

/**
 * Starts a simulator on the private ports for the file (handed to `use` once started), stops it
 * after the file, and resets it before each test when `resetEach` is set.
 */
export function useSimulatorForFile(use: (sim: Simulator) => void, { resetEach = false } = {}): void {
  let started: Simulator | undefined;
  beforeAll(async () => {
    started = await startSimulator({ portOffset: SIM_TEST_PORT_OFFSET });
    use(started);
  }, 60_000);
  afterAll(async () => {
    await started?.stop();
  });
  if (resetEach) {
    beforeEach(async () => {
      await started!.reset();
    });
  }
}
