// Short-lived random tokens that map to a value; optionally used up by their first use.
import { randomBytes } from 'node:crypto';

export class TokenTable<T> {
  private readonly entries = new Map<string, { value: T; expiresAt: number }>();

  constructor(private readonly lifetimeMs: number, private readonly bytes = 24) {}

  issue(value: T): string {
    this.sweep();
    const token = randomBytes(this.bytes).toString('hex');
    this.entries.set(token, { value, expiresAt: Date.now() + this.lifetimeMs });
    return token;
  }

  /** The value of a live token, leaving it in place. */
  peek(token: string): T | undefined {
    const entry = this.entries.get(token);
    if (!entry) return undefined;
    if (entry.expiresAt <= Date.now()) {
      this.entries.delete(token);
      return undefined;
    }
    return entry.value;
  }

  /** The value of a live token, which is used up by this call. */
  take(token: string): T | undefined {
    const value = this.peek(token);
    this.entries.delete(token);
    return value;
  }

  clear(): void {
    this.entries.clear();
  }

  private sweep(): void {
    const now = Date.now();
    for (const [token, entry] of this.entries) if (entry.expiresAt <= now) this.entries.delete(token);
  }
}
