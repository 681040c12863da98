// Command line of the simulator.
import { parseArgs } from 'node:util';

export interface SimArgs {
  settingsPath: string;
  dataDir: string;
  allowOrigins: string[];
  portOffset: number;
}

export const USAGE =
  'usage: main.ts --settings <settings.json> --data <dir> [--allow-origin <origin>]... [--port-offset N]';

export function parseSimArgs(argv: string[]): SimArgs {
  const { values } = parseArgs({
    args: argv,
    options: {
      settings: { type: 'string' },
      data: { type: 'string' },
      'allow-origin': { type: 'string', multiple: true },
      'port-offset': { type: 'string' },
    },
    strict: true,
    allowPositionals: false,
  });
  if (!values.settings) throw new Error('--settings is required');
  if (!values.data) throw new Error('--data is required');
  const offsetText = values['port-offset'] ?? '0';
  const portOffset = Number(offsetText);
  if (!/^\d+$/.test(offsetText) || portOffset > 40000) throw new Error(`--port-offset must be a whole number from 0 to 40000 (got ${offsetText})`);
  const allowOrigins = (values['allow-origin'] ?? []).map(normalizeOrigin);
  return { settingsPath: values.settings, dataDir: values.data, allowOrigins, portOffset };
}

/** Accepts "http://127.0.0.1:5173" or "http://127.0.0.1:5173/" and returns the bare origin. */
export function normalizeOrigin(text: string): string {
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    throw new Error(`--allow-origin: not an origin: ${text}`);
  }
  if (url.origin === 'null') {
    // Custom schemes (hxqd://localhost) have an opaque URL origin in Node; rebuild it by hand.
    return `${url.protocol}//${url.host}`;
  }
  return url.origin;
}
