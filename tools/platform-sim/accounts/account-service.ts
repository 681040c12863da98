// State and rules of the simulated account service, apart from HTTP: captcha tokens, accounts,
// access tokens, sessions, provider grants and the risk flags set by tests.
import { createHash, randomBytes } from 'node:crypto';
import { AccountStore, DuplicateAccountError, type Account } from './account-store';
import { hashPassword, verifyPassword } from './passwords';
import { TokenTable } from './one-time-tokens';
import { AccountErrors, type AccountErrorKind } from './account-errors';

const CAPTCHA_LIFETIME_MS = 5 * 60 * 1000;
const ACCESS_TOKEN_LIFETIME_MS = 10 * 60 * 1000;
const PROVIDER_CODE_LIFETIME_MS = 5 * 60 * 1000;
export const SESSION_LIFETIME_S = 7 * 24 * 3600;

const USERNAME_RULE = /^[A-Za-z0-9]{6,20}$/;
const PASSWORD_CHARS = /^[\x21-\x7e]{6,20}$/;

/** The reply of the session registration (and the payload of the provider result message). */
export interface SessionReply {
  user_id: string;
  sessionid: string;
  username: string;
  expires_in: number;
}

/** A provider's authorisation, waiting to be exchanged once by the redirect page. */
export interface ProviderGrant {
  providerId: string;
  subject: string;
  state: string;
  redirectUri: string;
}

export type Outcome<T> = { ok: true; value: T } | { ok: false; error: AccountErrorKind };

const fail = <T>(error: AccountErrorKind): Outcome<T> => ({ ok: false, error });
const ok = <T>(value: T): Outcome<T> => ({ ok: true, value });

/** "POST:/v1/auth/signin:shield_event=..." → "POST:/v1/auth/signin" */
export function protectedRoute(action: string): string | undefined {
  const match = /^([A-Z]+):(\/[^:]*)(?::.*)?$/.exec(action);
  return match ? `${match[1]}:${match[2]}` : undefined;
}

export function isAcceptablePassword(password: string): boolean {
  return PASSWORD_CHARS.test(password) && /[A-Za-z]/.test(password) && /[0-9]/.test(password);
}

export class AccountService {
  private readonly captchas = new TokenTable<{ route: string }>(CAPTCHA_LIFETIME_MS);
  private readonly accessTokens = new TokenTable<number>(ACCESS_TOKEN_LIFETIME_MS);
  private readonly providerGrants = new TokenTable<ProviderGrant>(PROVIDER_CODE_LIFETIME_MS, 16);
  private readonly riskyUsernames = new Set<string>();

  constructor(readonly store: AccountStore) {}

  issueCaptcha(action: string): Outcome<string> {
    const route = protectedRoute(action);
    if (!route) return fail(AccountErrors.badRequest);
    return ok(this.captchas.issue({ route }));
  }

  /** Uses up the token (whatever the outcome) and checks it was issued for this route. */
  consumeCaptcha(token: string | undefined, route: string): Outcome<void> {
    if (!token) return fail(AccountErrors.captchaMissing);
    const entry = this.captchas.take(token);
    if (!entry) return fail(AccountErrors.captchaInvalid);
    if (entry.route !== route) return fail(AccountErrors.captchaWrongAction);
    return ok(undefined);
  }

  async signUp(username: string, password: string): Promise<Outcome<string>> {
    if (!USERNAME_RULE.test(username)) return fail(AccountErrors.badUsername);
    if (this.store.findByUsername(username)) return fail(AccountErrors.accountExists);
    if (this.riskyUsernames.has(username)) return fail(AccountErrors.risky);
    if (!isAcceptablePassword(password)) return fail(AccountErrors.weakPassword);
    const created = await this.createAccount(username, password);
    if (!created.ok) return created;
    return ok(this.accessTokens.issue(created.value.id));
  }

  async signIn(username: string, password: string): Promise<Outcome<string>> {
    const account = this.store.findByUsername(username);
    if (!account || account.passwordHash === null) return fail(AccountErrors.noSuchAccount);
    if (!(await verifyPassword(password, account.passwordHash))) return fail(AccountErrors.wrongPassword);
    if (this.riskyUsernames.has(username)) return fail(AccountErrors.risky);
    return ok(this.accessTokens.issue(account.id));
  }

  async createAccount(username: string, password: string): Promise<Outcome<Account>> {
    const passwordHash = await hashPassword(password);
    try {
      return ok(this.store.createWithPassword(username, passwordHash));
    } catch (e) {
      if (e instanceof DuplicateAccountError) return fail(AccountErrors.accountExists);
      throw e;
    }
  }

  registerSession(accessToken: string): Outcome<SessionReply> {
    const accountId = this.accessTokens.peek(accessToken);
    const account = accountId === undefined ? undefined : this.store.findById(accountId);
    if (!account) return fail(AccountErrors.badAccessToken);
    return ok(this.newSession(account));
  }

  grantProviderCode(grant: ProviderGrant): string {
    return this.providerGrants.issue(grant);
  }

  /** Exchanges a provider code (once) for a session of the provider-linked account. */
  exchangeProviderCode(code: string, state: string): SessionReply | undefined {
    const grant = this.providerGrants.take(code);
    if (!grant || grant.state !== state) return undefined;
    const prefix = grant.providerId.split('-')[0].toLowerCase();
    const digest = createHash('sha256').update(`${grant.providerId}\n${grant.subject}`).digest('hex').slice(0, 10);
    // The underscore keeps these names apart from password accounts, which are letters and digits.
    const account = this.store.findOrCreateProviderAccount(grant.providerId, grant.subject, `${prefix}_${digest}`);
    return this.newSession(account);
  }

  markRisky(username: string): void {
    this.riskyUsernames.add(username);
  }

  /** Forgets tokens, grants and risk flags; accounts go only when asked. */
  reset(wipeAccounts: boolean): void {
    this.captchas.clear();
    this.accessTokens.clear();
    this.providerGrants.clear();
    this.riskyUsernames.clear();
    if (wipeAccounts) this.store.wipe();
  }

  private newSession(account: Account): SessionReply {
    return {
      user_id: account.userId,
      sessionid: randomBytes(16).toString('hex'),
      username: account.username,
      expires_in: SESSION_LIFETIME_S,
    };
  }
}
