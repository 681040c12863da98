// What the journeys read back from the simulator besides its request record: the user id it gave
// an account (looked up in its account database), and the shape of the addresses it expects.
import { join } from 'node:path';
import Database from 'better-sqlite3';
import { AccountStore } from '../../tools/platform-sim/accounts/account-store.ts';
import type { RecordedRequest, Simulator } from '../../tools/platform-sim/client.ts';
import { waitFor } from './wait.ts';

/** The platform user id of an account, as the simulator's account service hands it out. */
export function userIdOf(sim: Simulator, username: string): string {
  const store = new AccountStore(join(sim.dataDir, 'accounts.sqlite'));
  try {
    const account = store.findByUsername(username);
    if (!account) throw new Error(`the simulator has no account "${username}"`);
    return account.userId;
  } finally {
    store.close();
  }
}

/** The platform user id of the account linked to an outside provider's identity. */
export function providerUserIdOf(sim: Simulator, providerId: string): string {
  const db = new Database(join(sim.dataDir, 'accounts.sqlite'), { readonly: true, fileMustExist: true });
  let username: string;
  try {
    const rows = db.prepare('SELECT username FROM accounts WHERE provider = ?').all(providerId) as { username: string }[];
    if (rows.length !== 1) throw new Error(`the simulator has ${rows.length} accounts linked to ${providerId}`);
    username = rows[0].username;
  } finally {
    db.close();
  }
  return userIdOf(sim, username);
}

/** Waits until the simulator has received at least `count` requests matching the filter (after request `since`, if given). */
export async function received(
  sim: Simulator,
  filter: { host?: string; method?: string; path?: string; since?: number },
  count = 1,
  timeoutMs = 15_000,
): Promise<RecordedRequest[]> {
  return waitFor(
    `${count} × ${filter.method ?? ''} ${filter.host ?? ''} ${filter.path ?? ''}${filter.since === undefined ? '' : ` after #${filter.since}`}`,
    async () => {
      const found = await sim.requests(filter);
      return found.length >= count ? found : undefined;
    },
    { timeoutMs, intervalMs: 150 },
  );
}

/** Query entries of an address, in the order written. */
export function queryEntries(address: string): [string, string][] {
  return [...new URL(address).searchParams];
}
