// Records the launcher keeps across restarts in the front end's local storage: the signed-in
// session (user id and session id) and the last account name typed. Each record is the JSON text
// {"data", "expire"}; an expired or unreadable record reads as absent and is left where it is.
//
// The two session records are written with one and the same expiry and read only as such a pair:
// storage may keep one write and lose the next (a program killed between them, a disk that filled
// up), and a user id from one sign-in must never travel with the session id of another.

/** A stored value: text, or a number where the account service sent one. */
export type StoredValue = string | number;

export interface StoredSession {
  sessionid: StoredValue;
  userid: StoredValue;
}

export const SESSION_LIFETIME_MS = 604_800_000; // 7 days
export const USERNAME_LIFETIME_MS = 2_592_000_000; // 30 days

const USERID_KEY = 'local_userid';
const SESSIONID_KEY = 'local_sessionid';
const USERNAME_KEY = 'local_username';

interface StoredRecord {
  data: StoredValue;
  expire: number;
}

function writeRecord(key: string, data: StoredValue, expire: number): void {
  // Member order is part of the record format: "data" first, then "expire".
  localStorage.setItem(key, JSON.stringify({ data, expire }));
}

export function setWithExpiry(key: string, value: StoredValue, lifetimeMs: number): void {
  writeRecord(key, value, Date.now() + lifetimeMs);
}

/** The whole record while it is valid; absent when missing, expired or not a record at all. */
function readRecord(key: string): StoredRecord | undefined {
  const text = localStorage.getItem(key);
  if (text === null) return undefined;
  const record = parseRecord(text);
  if (record === undefined || record.expire <= Date.now()) return undefined;
  return record;
}

/** The record's value while it is valid; absent when missing, expired or not a record at all. */
export function getUnexpired(key: string): StoredValue | undefined {
  return readRecord(key)?.data;
}

export function removeEntry(key: string): void {
  localStorage.removeItem(key);
}

export function saveSession({ userid, sessionid }: StoredSession): void {
  const expire = Date.now() + SESSION_LIFETIME_MS;
  writeRecord(USERID_KEY, userid, expire);
  writeRecord(SESSIONID_KEY, sessionid, expire);
}

/** The stored session, only when both of its records are valid and were saved together. */
export function loadSession(): StoredSession | undefined {
  const userid = readRecord(USERID_KEY);
  const sessionid = readRecord(SESSIONID_KEY);
  if (userid === undefined || sessionid === undefined || userid.expire !== sessionid.expire) return undefined;
  return { sessionid: sessionid.data, userid: userid.data };
}

export function rememberUsername({ username }: { username: string }): void {
  setWithExpiry(USERNAME_KEY, username, USERNAME_LIFETIME_MS);
}

export function loadUsername(): StoredValue | undefined {
  return getUnexpired(USERNAME_KEY);
}

/** Signs out: the session goes, the remembered account name stays. */
export function clearSession(): void {
  removeEntry(USERID_KEY);
  removeEntry(SESSIONID_KEY);
}

/** A stored value and expiry of the kinds this store writes; anything else is no record. */
function parseRecord(text: string): StoredRecord | undefined {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return undefined;
  }
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return undefined;
  const { data, expire } = parsed as Record<string, unknown>;
  // JSON reads 1e999 as Infinity: such an expiry is no time at all, not "never".
  if (typeof expire !== 'number' || !Number.isFinite(expire)) return undefined;
  if (typeof data !== 'string' && !(typeof data === 'number' && Number.isFinite(data))) return undefined;
  return { data, expire };
}
