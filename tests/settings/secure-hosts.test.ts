// The web build's settings check: the same table of addresses as the CMake check
// (tests/settings/secure-hosts.sh), so both builds refuse exactly the same files.
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, test } from 'vitest';
import { addressProblem, loadSettings, repoRoot } from '../../tools/settings.ts';

const cases = JSON.parse(readFileSync(join(import.meta.dirname, 'address-cases.json'), 'utf8')) as [string, boolean][];

describe('settings addresses', () => {
  test.each(cases)('%j allowed: %s', (url, allowed) => {
    expect(addressProblem(url) === undefined).toBe(allowed);
  });

  test.each(['settings/local.json', 'settings/production.json'])('%s loads', (file) => {
    expect(() => loadSettings(join(repoRoot, file))).not.toThrow();
  });

  test('the production file sends nothing in clear and its note is dropped', () => {
    const settings = loadSettings(join(repoRoot, 'settings/production.json'));
    expect(Object.values(settings.hosts).every((url) => url.startsWith('https://'))).toBe(true);
    expect(Object.keys(settings).some((key) => key.startsWith('_'))).toBe(false);
  });

  test('the updates repository obeys the same rule: https in production, refused in clear to a remote host', () => {
    expect(loadSettings(join(repoRoot, 'settings/production.json')).updates.repository).toMatch(/^https:\/\//);
    const local = JSON.parse(readFileSync(join(repoRoot, 'settings/local.json'), 'utf8'));
    local.updates.repository = 'http://updates.lichuan.example/apt';
    const path = join(mkdtempSync(join(tmpdir(), 'hxqd-settings-')), 'bad.json');
    writeFileSync(path, JSON.stringify(local));
    expect(() => loadSettings(path)).toThrow(/updates\.repository: "http:\/\/updates\.lichuan\.example\/apt" is not https/);
  });

  test('a file with a plain-http remote host is refused, naming the key', () => {
    const local = JSON.parse(readFileSync(join(repoRoot, 'settings/local.json'), 'utf8'));
    local.hosts.account = 'http://account.lichuan.example';
    const path = join(mkdtempSync(join(tmpdir(), 'hxqd-settings-')), 'bad.json');
    writeFileSync(path, JSON.stringify(local));
    expect(() => loadSettings(path)).toThrow(/hosts\.account: "http:\/\/account\.lichuan\.example" is not https/);
  });
});
