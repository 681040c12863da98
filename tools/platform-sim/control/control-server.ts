// The control port: how tests steer the simulator. Never reachable by the program: it needs the
// per-start secret token in "x-sim-token", listens on loopback only and answers no CORS.
import { timingSafeEqual, createHash } from 'node:crypto';
import type { IncomingMessage, ServerResponse } from 'node:http';
import type { AccountService } from '../accounts/account-service';
import { AccountErrors } from '../accounts/account-errors';
import { readBody, BodyTooLargeError } from '../http/context';
import { FaultRuleError, parseFaultRule, type FaultRules } from '../state/faults';
import type { RequestRecorder } from '../state/recorder';
import type { AdHostState } from '../hosts/ad';
import type { PortalHostState } from '../hosts/portal';
import type { WebHostState } from '../hosts/web';
import { SERVICE_ROLES, type ServiceRole } from '../ports';

export const TOKEN_HEADER = 'x-sim-token';

/** Closes a service's port (connections refused) and opens every closed one again. */
export interface PortSwitch {
  close(role: ServiceRole): Promise<void>;
  reopenAll(): Promise<void>;
}

export interface ControlDeps {
  token: string;
  recorder: RequestRecorder;
  faults: FaultRules;
  adState: AdHostState;
  portalState: PortalHostState;
  webState: WebHostState;
  accounts: AccountService;
  ports: PortSwitch;
}

function reply(res: ServerResponse, status: number, value: unknown): void {
  const text = JSON.stringify(value);
  res.statusCode = status;
  res.setHeader('Content-Type', 'application/json; charset=utf-8');
  res.setHeader('Cache-Control', 'no-store');
  res.end(text);
}

function tokenMatches(given: string | string[] | undefined, expected: string): boolean {
  if (typeof given !== 'string') return false;
  // Compare digests so the comparison takes the same time whatever the length.
  const a = createHash('sha256').update(given).digest();
  const b = createHash('sha256').update(expected).digest();
  return timingSafeEqual(a, b);
}

class ControlInputError extends Error {}

function objectBody(raw: string): Record<string, unknown> {
  if (raw.trim() === '') return {};
  let value: unknown;
  try {
    value = JSON.parse(raw);
  } catch {
    throw new ControlInputError('body is not valid JSON');
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) throw new ControlInputError('body must be a JSON object');
  return value as Record<string, unknown>;
}

function requireString(body: Record<string, unknown>, name: string): string {
  const value = body[name];
  if (typeof value !== 'string' || value === '') throw new ControlInputError(`${name} must be a non-empty string`);
  return value;
}

export function createControlHandler(deps: ControlDeps): (req: IncomingMessage, res: ServerResponse) => Promise<void> {
  return async (req, res) => {
    if (!tokenMatches(req.headers[TOKEN_HEADER], deps.token)) {
      reply(res, 403, { error: `missing or wrong ${TOKEN_HEADER}` });
      req.resume();
      return;
    }
    const url = new URL(req.url ?? '/', 'http://control');
    const path = url.pathname;
    const route = `${req.method} ${path}`;
    try {
      const body = objectBody(await readBody(req));
      switch (route) {
        case 'GET /requests': {
          const since = url.searchParams.get('since') ?? '0';
          if (!/^\d+$/.test(since)) throw new ControlInputError('since must be a sequence number');
          return reply(res, 200, deps.recorder.list().filter((r) => r.seq > Number(since)));
        }
        case 'POST /reset': {
          const wipeAccounts = body.wipeAccounts === true;
          deps.recorder.clear();
          deps.faults.clear();
          deps.adState.landedReply = {};
          delete deps.portalState.hijackTo;
          deps.webState.gameSound = true;
          deps.webState.gameIsolation = false;
          deps.webState.gameReport = null;
          deps.webState.gameScene = false;
          deps.accounts.reset(wipeAccounts);
          await deps.ports.reopenAll();
          return reply(res, 200, { ok: true, wipedAccounts: wipeAccounts });
        }
        case 'POST /close': {
          const host = requireString(body, 'host');
          if (!(SERVICE_ROLES as readonly string[]).includes(host)) throw new ControlInputError(`host must be one of ${SERVICE_ROLES.join(', ')}`);
          await deps.ports.close(host as ServiceRole);
          return reply(res, 200, { ok: true });
        }
        case 'POST /fail':
          deps.faults.add(parseFaultRule(body));
          return reply(res, 200, { ok: true });
        case 'POST /landed-reply':
          if (!('data' in body)) throw new ControlInputError('data is required (any JSON value)');
          deps.adState.landedReply = body.data;
          return reply(res, 200, { ok: true });
        case 'POST /portal-hijack': {
          const target = requireString(body, 'target');
          if (!/^https?:\/\//.test(target)) throw new ControlInputError('target must be an http or https address');
          deps.portalState.hijackTo = target;
          return reply(res, 200, { ok: true });
        }
        case 'POST /game-sound':
          if (typeof body.on !== 'boolean') throw new ControlInputError('on must be true or false');
          deps.webState.gameSound = body.on;
          return reply(res, 200, { ok: true });
        case 'POST /game-isolation':
          if (typeof body.on !== 'boolean') throw new ControlInputError('on must be true or false');
          deps.webState.gameIsolation = body.on;
          return reply(res, 200, { ok: true });
        case 'POST /game-scene':
          if (typeof body.on !== 'boolean') throw new ControlInputError('on must be true or false');
          deps.webState.gameScene = body.on;
          return reply(res, 200, { ok: true });
        case 'POST /game-report':
          if (body.script !== null && (typeof body.script !== 'string' || body.script.trim() === '')) {
            throw new ControlInputError('script must be the body of an async function, or null');
          }
          deps.webState.gameReport = body.script;
          return reply(res, 200, { ok: true });
        case 'POST /risky':
          deps.accounts.markRisky(requireString(body, 'username'));
          return reply(res, 200, { ok: true });
        case 'POST /accounts': {
          const created = await deps.accounts.createAccount(requireString(body, 'username'), requireString(body, 'password'));
          if (!created.ok) {
            return reply(res, created.error === AccountErrors.accountExists ? 409 : 400, { error: created.error.message });
          }
          return reply(res, 200, { user_id: created.value.userId, username: created.value.username });
        }
        default:
          return reply(res, 404, { error: `no control endpoint ${route}` });
      }
    } catch (e) {
      if (e instanceof ControlInputError || e instanceof FaultRuleError) return reply(res, 400, { error: e.message });
      if (e instanceof BodyTooLargeError) return reply(res, 413, { error: e.message });
      process.stderr.write(`platform-sim: control ${route} failed: ${(e as Error).stack ?? e}\n`);
      reply(res, 500, { error: 'internal simulator error' });
    }
  };
}
