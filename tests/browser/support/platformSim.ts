// The local platform simulator for browser tests, with CORS granted to the test page's origin.
import { startSimulator, type Simulator } from '../../../tools/platform-sim/client.ts';
import type { HxqdSettings } from '../../../tools/settings.ts';
import { loadSettings } from '../../../tools/settings.ts';

export type { Simulator };

export function startPlatformSim(options: { pageOrigin: string; portOffset?: number }): Promise<Simulator> {
  return startSimulator({ allowOrigins: [options.pageOrigin], portOffset: options.portOffset });
}

/** The build settings with every host moved to the simulator's (possibly shifted) ports. */
export function settingsForSimulator(portOffset: number, base: HxqdSettings = loadSettings()): HxqdSettings {
  const shift = (address: string) => {
    const url = new URL(address);
    if (url.port) url.port = String(Number(url.port) + portOffset);
    return url.href.replace(/\/$/, address.endsWith('/') ? '/' : '');
  };
  const hosts = Object.fromEntries(Object.entries(base.hosts).map(([role, address]) => [role, shift(address)]));
  return {
    ...base,
    hosts: hosts as HxqdSettings['hosts'],
    pageLogo: shift(base.pageLogo),
    serviceChatUrl: shift(base.serviceChatUrl),
  };
}
