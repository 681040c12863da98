// Every request the program's side sent to the simulated services, in arrival order. Held in
// memory only and handed out through the token-protected control port.
import type { IncomingHttpHeaders } from 'node:http';
import type { ServiceRole } from '../ports';

export interface RecordedRequest {
  seq: number;
  time: string;
  host: ServiceRole;
  method: string;
  path: string;
  /** The query string exactly as received, without "?", so tests can check key order. */
  rawQuery: string;
  query: Record<string, string | string[]>;
  headers: IncomingHttpHeaders;
  cookies: Record<string, string>;
  rawBody: string;
  /** JSON or form body as parsed, null when there was none or it did not parse. */
  body: unknown;
  /** Set when a failure rule answered (or delayed) this request. */
  fault?: { status?: number; delayMs?: number };
}

export class RequestRecorder {
  private entries: RecordedRequest[] = [];
  private nextSeq = 1;

  add(entry: Omit<RecordedRequest, 'seq' | 'time'>): RecordedRequest {
    const recorded: RecordedRequest = { seq: this.nextSeq++, time: new Date().toISOString(), ...entry };
    this.entries.push(recorded);
    return recorded;
  }

  list(): RecordedRequest[] {
    return [...this.entries];
  }

  clear(): void {
    this.entries = [];
  }
}
