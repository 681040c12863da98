// Where each simulated service listens. The seven platform hosts come from the settings file
// (their loopback ports); the stand-in provider and the control port are the simulator's own and
// sit right here, next to each other. A port offset shifts all of them, so that parallel suites
// can run private simulators without colliding.
import type { HxqdSettings } from '../settings';

export const HOST_ROLES = ['web', 'picture', 'ad', 'account', 'portal', 'activity', 'app'] as const;
export type HostRole = (typeof HOST_ROLES)[number];

/** Every role that answers the program: the platform hosts plus the stand-in provider. */
export type ServiceRole = HostRole | 'provider';
export const SERVICE_ROLES: readonly ServiceRole[] = [...HOST_ROLES, 'provider'];

export const PROVIDER_PORT = 17808;
export const CONTROL_PORT = 17899;
export const LOOPBACK = '127.0.0.1';

export interface Endpoint {
  hostname: string;
  port: number;
  /** scheme://host:port, no trailing slash */
  origin: string;
}

export type ServiceEndpoints = Record<ServiceRole, Endpoint>;

function endpoint(hostname: string, port: number): Endpoint {
  return { hostname, port, origin: `http://${hostname}:${port}` };
}

/** Reads each host of the settings file and applies the port offset. */
export function resolveEndpoints(settings: HxqdSettings, portOffset = 0): ServiceEndpoints {
  const result = {} as ServiceEndpoints;
  for (const role of HOST_ROLES) {
    const raw = settings.hosts[role];
    if (typeof raw !== 'string') throw new Error(`settings: hosts.${role} is missing`);
    const url = new URL(raw);
    if (url.protocol !== 'http:') throw new Error(`settings: hosts.${role} must be an http address for the simulator (got ${raw})`);
    const port = Number(url.port || 80);
    result[role] = endpoint(url.hostname, port + portOffset);
  }
  result.provider = endpoint(LOOPBACK, PROVIDER_PORT + portOffset);
  return result;
}

export function controlEndpoint(portOffset = 0): Endpoint {
  return endpoint(LOOPBACK, CONTROL_PORT + portOffset);
}
