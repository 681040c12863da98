// Persistent accounts in an embedded SQLite database. Password accounts keep only a salted hash;
// provider-linked accounts (QQ, WeChat) have no password and are found by provider and subject.
import Database from 'better-sqlite3';

export interface Account {
  id: number;
  /** The platform user id handed out in sessions. */
  userId: string;
  username: string;
  passwordHash: string | null;
  provider: string | null;
  providerSubject: string | null;
  createdAt: number;
}

interface AccountRow {
  id: number;
  username: string;
  password_hash: string | null;
  provider: string | null;
  provider_subject: string | null;
  created_at: number;
}

/** User ids are the row id moved into an eight-digit range, like the platform's own. */
const USER_ID_BASE = 10_000_000;

export class DuplicateAccountError extends Error {}

function toAccount(row: AccountRow): Account {
  return {
    id: row.id,
    userId: String(USER_ID_BASE + row.id),
    username: row.username,
    passwordHash: row.password_hash,
    provider: row.provider,
    providerSubject: row.provider_subject,
    createdAt: row.created_at,
  };
}

export class AccountStore {
  private readonly db: Database.Database;

  constructor(file: string) {
    this.db = new Database(file);
    this.db.pragma('journal_mode = WAL');
    this.db.exec(`
      CREATE TABLE IF NOT EXISTS accounts (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        username TEXT NOT NULL UNIQUE,
        password_hash TEXT,
        provider TEXT,
        provider_subject TEXT,
        created_at INTEGER NOT NULL,
        UNIQUE (provider, provider_subject)
      );
    `);
  }

  findByUsername(username: string): Account | undefined {
    const row = this.db.prepare('SELECT * FROM accounts WHERE username = ?').get(username) as AccountRow | undefined;
    return row && toAccount(row);
  }

  findById(id: number): Account | undefined {
    const row = this.db.prepare('SELECT * FROM accounts WHERE id = ?').get(id) as AccountRow | undefined;
    return row && toAccount(row);
  }

  createWithPassword(username: string, passwordHash: string): Account {
    try {
      const info = this.db
        .prepare('INSERT INTO accounts (username, password_hash, created_at) VALUES (?, ?, ?)')
        .run(username, passwordHash, Date.now());
      return this.findById(Number(info.lastInsertRowid))!;
    } catch (e) {
      if ((e as { code?: string }).code === 'SQLITE_CONSTRAINT_UNIQUE') throw new DuplicateAccountError(username);
      throw e;
    }
  }

  /** The account linked to a provider identity, created on its first sign-in. */
  findOrCreateProviderAccount(provider: string, subject: string, username: string): Account {
    return this.db.transaction(() => {
      const row = this.db
        .prepare('SELECT * FROM accounts WHERE provider = ? AND provider_subject = ?')
        .get(provider, subject) as AccountRow | undefined;
      if (row) return toAccount(row);
      const info = this.db
        .prepare('INSERT INTO accounts (username, provider, provider_subject, created_at) VALUES (?, ?, ?, ?)')
        .run(username, provider, subject, Date.now());
      return this.findById(Number(info.lastInsertRowid))!;
    })();
  }

  wipe(): void {
    this.db.exec("DELETE FROM accounts; DELETE FROM sqlite_sequence WHERE name = 'accounts';");
  }

  close(): void {
    this.db.close();
  }
}
