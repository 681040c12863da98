// Failure rules set through the control port: make one route of one host answer with a chosen
// status and/or raw body, or only slow it down, for a number of requests or until reset.
import type { ServiceRole } from '../ports';
import { SERVICE_ROLES } from '../ports';

export interface FaultRule {
  host: ServiceRole;
  /** Upper-case method; absent matches every method but OPTIONS, so preflights still pass. */
  method?: string;
  /** Exact path, without the query. */
  path: string;
  status?: number;
  delayMs?: number;
  /** Raw reply text: malformed JSON, an envelope failure, an account error... */
  body?: string;
  contentType?: string;
  /** How many requests the rule applies to; absent means until reset. */
  times?: number;
}

export const MAX_FAULT_DELAY_MS = 10 * 60 * 1000;

export class FaultRuleError extends Error {}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Checks a rule as received on the control port. */
export function parseFaultRule(input: unknown): FaultRule {
  if (!isObject(input)) throw new FaultRuleError('rule must be a JSON object');
  const { host, method, path, status, delayMs, body, contentType, times } = input;
  if (typeof host !== 'string' || !(SERVICE_ROLES as readonly string[]).includes(host)) {
    throw new FaultRuleError(`host must be one of ${SERVICE_ROLES.join(', ')}`);
  }
  if (typeof path !== 'string' || !path.startsWith('/')) throw new FaultRuleError('path must start with "/"');
  if (method !== undefined && (typeof method !== 'string' || !/^[A-Za-z]+$/.test(method))) {
    throw new FaultRuleError('method must be an HTTP method name');
  }
  if (status !== undefined && (!Number.isInteger(status) || (status as number) < 100 || (status as number) > 599)) {
    throw new FaultRuleError('status must be a whole number from 100 to 599');
  }
  if (delayMs !== undefined && (!Number.isInteger(delayMs) || (delayMs as number) < 0 || (delayMs as number) > MAX_FAULT_DELAY_MS)) {
    throw new FaultRuleError(`delayMs must be a whole number from 0 to ${MAX_FAULT_DELAY_MS}`);
  }
  if (body !== undefined && typeof body !== 'string') throw new FaultRuleError('body must be raw text (a string)');
  if (contentType !== undefined && typeof contentType !== 'string') throw new FaultRuleError('contentType must be a string');
  if (times !== undefined && (!Number.isInteger(times) || (times as number) < 1)) {
    throw new FaultRuleError('times must be a whole number of at least 1');
  }
  if (status === undefined && delayMs === undefined && body === undefined) {
    throw new FaultRuleError('give at least one of status, delayMs, body');
  }
  return {
    host: host as ServiceRole,
    method: typeof method === 'string' ? method.toUpperCase() : undefined,
    path,
    status: status as number | undefined,
    delayMs: delayMs as number | undefined,
    body: body as string | undefined,
    contentType: contentType as string | undefined,
    times: times as number | undefined,
  };
}

export class FaultRules {
  private rules: FaultRule[] = [];

  add(rule: FaultRule): void {
    this.rules.push({ ...rule });
  }

  clear(): void {
    this.rules = [];
  }

  /** The first rule (oldest first) that matches, used up by one request. */
  take(host: ServiceRole, method: string, path: string): FaultRule | undefined {
    const index = this.rules.findIndex(
      (r) => r.host === host && r.path === path && (r.method === undefined ? method !== 'OPTIONS' : r.method === method),
    );
    if (index < 0) return undefined;
    const rule = this.rules[index];
    if (rule.times !== undefined) {
      rule.times -= 1;
      if (rule.times <= 0) this.rules.splice(index, 1);
    }
    return rule;
  }
}
