// A second local user of the machine, for tests where another user attacks the program: created
// when missing (needs root, as CI runs); undefined when the tests do not run as root.
import { execFileSync } from 'node:child_process';

export const OTHER_USER = 'hxqd-squatter';

/** The other user's uid, or undefined when not root (such tests skip). */
export function otherUserUid(): number | undefined {
  if (process.getuid!() !== 0) return undefined;
  try {
    execFileSync('id', ['-u', OTHER_USER], { stdio: 'ignore' });
  } catch {
    execFileSync('useradd', ['--system', '--no-create-home', '--shell', '/usr/sbin/nologin', OTHER_USER]);
  }
  return Number(execFileSync('id', ['-u', OTHER_USER]).toString().trim());
}

export const NEEDS_ROOT = 'needs root to create a second local user (useradd); run as root, as CI does';
