// Starts every simulated service on its loopback port, plus the control port.
import { randomBytes } from 'node:crypto';
import { mkdirSync } from 'node:fs';
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import { join } from 'node:path';
import type { HxqdSettings } from '../settings';
import { AccountService } from './accounts/account-service';
import { AccountStore } from './accounts/account-store';
import { createControlHandler, type PortSwitch } from './control/control-server';
import { CorsPolicy } from './http/cors';
import { createHostHandler } from './http/host-server';
import type { Router } from './http/router';
import { accountRouter } from './hosts/account';
import { activityRouter } from './hosts/activity';
import { adRouter, type AdHostState } from './hosts/ad';
import { pictureRouter } from './hosts/picture';
import { appRouter, portalRouter, type PortalHostState } from './hosts/portal';
import { providerRouter } from './hosts/provider';
import { setVisitCookie, webRouter, type WebHostState } from './hosts/web';
import { controlEndpoint, resolveEndpoints, SERVICE_ROLES, type Endpoint, type ServiceEndpoints, type ServiceRole } from './ports';
import { FaultRules } from './state/faults';
import { RequestRecorder } from './state/recorder';

export const DATABASE_FILE = 'accounts.sqlite';

export interface SimOptions {
  settings: HxqdSettings;
  dataDir: string;
  allowOrigins?: readonly string[];
  portOffset?: number;
}

export interface RunningSim {
  endpoints: ServiceEndpoints;
  control: Endpoint;
  token: string;
  close(): Promise<void>;
}

/** Display names of the provider ids of the settings file. */
function providerNames(settings: HxqdSettings): Map<string, string> {
  const names: Record<string, string> = { QQ: 'QQ', WX: '微信' };
  return new Map(Object.entries(settings.providers).map(([key, id]) => [id, names[key] ?? key]));
}

type RequestHandler = (req: IncomingMessage, res: ServerResponse) => Promise<void>;

/** Whatever goes wrong with one request (even an address that does not parse) ends only that request. */
function guarded(name: string, handler: RequestHandler): (req: IncomingMessage, res: ServerResponse) => void {
  return (req, res) => {
    handler(req, res).catch((e: unknown) => {
      process.stderr.write(`platform-sim: ${name}: ${(e as Error).message}\n`);
      if (!res.headersSent) res.statusCode = 400;
      res.end();
    });
  };
}

function listen(server: Server, endpoint: Endpoint): Promise<void> {
  return new Promise((resolve, reject) => {
    const onError = (e: Error) => reject(new Error(`cannot listen on ${endpoint.origin}: ${e.message}`));
    server.once('error', onError);
    server.listen(endpoint.port, endpoint.hostname, () => {
      server.off('error', onError);
      resolve();
    });
  });
}

function closeServer(server: Server): Promise<void> {
  return new Promise((resolve) => {
    if (!server.listening) return resolve();
    server.close(() => resolve());
    server.closeAllConnections();
  });
}

export async function startPlatformSim(options: SimOptions): Promise<RunningSim> {
  const { settings } = options;
  const portOffset = options.portOffset ?? 0;
  const endpoints = resolveEndpoints(settings, portOffset);
  const control = controlEndpoint(portOffset);
  const token = randomBytes(24).toString('hex');

  mkdirSync(options.dataDir, { recursive: true });
  const store = new AccountStore(join(options.dataDir, DATABASE_FILE));
  const accounts = new AccountService(store);
  const recorder = new RequestRecorder();
  const faults = new FaultRules();
  const cors = new CorsPolicy(options.allowOrigins ?? []);
  const adState: AdHostState = { landedReply: {} };
  const portalState: PortalHostState = {};
  const webState: WebHostState = { gameSound: true, gameIsolation: false, gameReport: null, gameScene: false };
  const providers = providerNames(settings);

  const routers: Record<ServiceRole, Router> = {
    web: webRouter({
      pictureOrigin: endpoints.picture.origin,
      serviceChatPath: new URL(settings.serviceChatUrl).pathname,
      mediaFolder: options.dataDir,
      state: webState,
    }),
    picture: pictureRouter(new URL(settings.pageLogo).pathname),
    ad: adRouter(adState),
    account: accountRouter(accounts, {
      clientId: settings.clientId,
      appId: settings.appId,
      providers,
      providerOrigin: endpoints.provider.origin,
      activityOrigin: endpoints.activity.origin,
    }),
    portal: portalRouter(endpoints.web.origin, portalState),
    activity: activityRouter(accounts, () => cors.allowedOrigins),
    app: appRouter(),
    provider: providerRouter(accounts, { clientId: settings.clientId, providers, activityOrigin: endpoints.activity.origin }),
  };

  const servers: Server[] = [];
  const hostServers = new Map<ServiceRole, Server>();
  // A closed port refuses connections, as a service that is down does; a reset opens it again.
  const ports: PortSwitch = {
    close: async (role) => {
      const server = hostServers.get(role);
      if (server?.listening) await closeServer(server);
    },
    reopenAll: async () => {
      for (const [role, server] of hostServers) if (!server.listening) await listen(server, endpoints[role]);
    },
  };
  const closeAll = async () => {
    await Promise.all(servers.map(closeServer));
    store.close();
  };
  try {
    for (const role of SERVICE_ROLES) {
      const handler = createHostHandler({
        role,
        origin: endpoints[role].origin,
        router: routers[role],
        cors,
        recorder,
        faults,
        beforeRoute: role === 'web' ? setVisitCookie : undefined,
      });
      const server = createServer(guarded(role, handler));
      servers.push(server);
      hostServers.set(role, server);
      await listen(server, endpoints[role]);
    }
    const controlServer = createServer(guarded('control', createControlHandler({ token, recorder, faults, adState, portalState, webState, accounts, ports })));
    servers.push(controlServer);
    await listen(controlServer, control);
  } catch (e) {
    await closeAll();
    throw e;
  }

  let closing: Promise<void> | undefined;
  return { endpoints, control, token, close: () => (closing ??= closeAll()) };
}
