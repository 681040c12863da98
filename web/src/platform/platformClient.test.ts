// The client against a small local HTTP server, through jsdom's real XMLHttpRequest, so that
// addresses, bodies and transport failures are the ones axios really produces.
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { settings } from '../config/settings';
import { platformAxios, platformClient, type RequestFailure } from './platformClient';

const { showErrorToast } = vi.hoisted(() => ({ showErrorToast: vi.fn() }));
vi.mock('../components/ui/toast/toast', () => ({ showErrorToast }));

interface Received {
  method: string;
  url: string;
  headers: IncomingMessage['headers'];
  body: string;
}

type Reply = { status?: number; body?: unknown; raw?: string; delayMs?: number };

let server: Server;
let base: string;
let received: Received[];
let reply: Reply;

function answer(request: IncomingMessage, response: ServerResponse) {
  response.setHeader('Access-Control-Allow-Origin', request.headers.origin ?? '*');
  response.setHeader('Access-Control-Allow-Credentials', 'true');
  if (request.method === 'OPTIONS') {
    response.setHeader('Access-Control-Allow-Methods', 'GET, POST, PUT, DELETE');
    response.setHeader('Access-Control-Allow-Headers', request.headers['access-control-request-headers'] ?? '');
    response.end();
    return;
  }
  let body = '';
  request.on('data', (chunk) => (body += chunk));
  request.on('end', () => {
    received.push({ method: request.method!, url: request.url!, headers: request.headers, body });
    const send = () => {
      response.statusCode = reply.status ?? 200;
      if (reply.raw !== undefined) {
        response.setHeader('Content-Type', 'text/plain');
        response.end(reply.raw);
      } else {
        response.setHeader('Content-Type', 'application/json');
        response.end(JSON.stringify(reply.body ?? {}));
      }
    };
    if (reply.delayMs) setTimeout(send, reply.delayMs);
    else send();
  });
}

beforeAll(async () => {
  server = createServer(answer);
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});

afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));

beforeEach(() => {
  received = [];
  reply = { body: { code: 0, data: null } };
  showErrorToast.mockClear();
});

const at = () => ({ baseURL: base });

async function failureOf(call: Promise<unknown>): Promise<RequestFailure> {
  try {
    await call;
  } catch (failure) {
    return failure as RequestFailure;
  }
  throw new Error('the call succeeded');
}

describe('building requests', () => {
  it('targets the platform web host by default, with the platform marker, credentials and 30 s', () => {
    const config = { url: '/api/x', params: { platform: 'davuzor' } };
    expect(platformAxios.getUri(config)).toBe(`${settings.hosts.web}/api/x?platform=davuzor`);
    expect(platformAxios.defaults.timeout).toBe(30000);
    expect(platformAxios.defaults.withCredentials).toBe(true);
  });

  it('fills the path template with encoded parameters and adds only the marker', async () => {
    await platformClient.get('/api/davuzor/v1/game/:gameid/material', { params: { gameid: 'a b/ç' } }, at());
    expect(received[0].method).toBe('GET');
    expect(received[0].url).toBe('/api/davuzor/v1/game/a%20b%2F%C3%A7/material?platform=davuzor');
    expect(received[0].headers.accept).toBe('application/json, text/plain, */*');
  });

  it.each([
    ['news paging', { query: { type: 0, page: 1, pageSize: 20 } }, 'platform=davuzor&type=0&page=1&pageSize=20'],
    ['filters after query, then pageSize, then page', { query: { a: '1', b: '1' }, filters: { b: '2', c: '3' }, pageSize: 10, current: 2 }, 'platform=davuzor&a=1&b=2&c=3&pageSize=10&page=2'],
    ['zero paging values are not sent', { current: 0, pageSize: 0 }, 'platform=davuzor'],
    ['caller platform keeps first place', { query: { z: '1', platform: 'other' } }, 'platform=other&z=1'],
    ['null and undefined skipped, empty text kept', { query: { n: null, u: undefined, e: '' } }, 'platform=davuzor&e='],
    ['space as "+", ":$,[]" as written, others encoded', { query: { 'k[]': 'a b:$,[]&=/?#' } }, 'platform=davuzor&k[]=a+b:$,[]%26%3D%2F%3F%23'],
  ])('query: %s', async (_name, options, query) => {
    await platformClient.get('/q', options, at());
    expect(received[0].url).toBe(`/q?${query}`);
  });

  it('joins base and path with one "/", appends to an existing query and cuts a fragment', async () => {
    await platformClient.get('/p?x=1#frag', {}, { baseURL: `${base}/` });
    expect(received[0].url).toBe('/p?x=1&platform=davuzor');
  });

  it('uses a whole address in the template unchanged (a port is not a parameter)', async () => {
    await platformClient.get(`${base}/w/:id`, { params: { id: '7' } }, { baseURL: 'http://127.0.0.1:1' });
    expect(received[0].url).toBe('/w/7?platform=davuzor');
  });

  it('sends a body as JSON and no content type without one', async () => {
    await platformClient.post('/b', { body: { a: 1, b: null } }, at());
    await platformClient.post('/b', {}, at());
    expect(received[0].headers['content-type']).toMatch(/^application\/json/);
    expect(received[0].body).toBe('{"a":1,"b":null}');
    expect(received[1].headers['content-type']).toBeUndefined();
    expect(received[1].body).toBe('');
  });

  it('uses the verb as the method and applies extra headers', async () => {
    await platformClient.put('/v', {}, { ...at(), headers: { 'X-Extra': 'yes' } });
    await platformClient.delete('/v', {}, at());
    expect(received.map((r) => r.method)).toEqual(['PUT', 'DELETE']);
    expect(received[0].headers['x-extra']).toBe('yes');
  });

  it.each([
    ['missing', {}],
    ['not text', { params: { gameid: 42 } }],
    ['empty text', { params: { gameid: '' } }],
  ])('a path parameter %s fails at once: nothing sent, no toast', async (_name, options) => {
    const failure = await failureOf(platformClient.get('/api/:gameid/x', options, at()));
    expect(failure.message).toMatch(/gameid/);
    expect(received).toHaveLength(0);
    expect(showErrorToast).not.toHaveBeenCalled();
  });
});

describe('reply envelope', () => {
  it.each([
    ['code 0 gives data', { code: 0, data: { a: 1 } }, { a: 1 }],
    ['pagination total copied into data', { code: 0, data: { list: [], pagination: { total: 35 } } }, { list: [], pagination: { total: 35 }, total: 35 }],
    ['code 200 gives the whole body', { code: 200, data: { a: 1 } }, { code: 200, data: { a: 1 } }],
    ['ret 200 gives data', { ret: 200, data: [1] }, [1]],
    ['result 0 without code gives the whole body', { result: 0, x: 1 }, { result: 0, x: 1 }],
    ['no envelope members gives the whole body', { user_id: 5 }, { user_id: 5 }],
    ['negative code is no failure', { code: -1, data: 1 }, { code: -1, data: 1 }],
  ])('%s', async (_name, body, expected) => {
    reply = { body };
    await expect(platformClient.get('/e', {}, at())).resolves.toEqual(expected);
    expect(showErrorToast).not.toHaveBeenCalled();
  });

  it('gives a text body as it is', async () => {
    reply = { raw: 'plain words' };
    await expect(platformClient.get('/e', {}, at())).resolves.toBe('plain words');
  });

  it.each([
    ['code with message', { code: 5, message: 'bad game' }, 'bad game'],
    ['code without message', { code: 5 }, '网络请求错误'],
    ['code checked before ret', { code: 5, message: 'by code', ret: 200 }, 'by code'],
    ['result other than 0', { result: 3, message: 'by result' }, 'by result'],
    ['result with empty message', { result: 3, message: '' }, '网络请求错误'],
    ['ret other than 200 uses msg', { ret: 500, msg: 'by ret', message: 'not this' }, 'by ret'],
    ['code with a number as message', { code: 5, message: 4010 }, '4010'],
    ['ret with 0 as msg', { ret: 500, msg: 0 }, '0'],
    ['result with a record as message', { result: 3, message: { reason: 'x' } }, '{"reason":"x"}'],
    ['code with a null message', { code: 5, message: null }, '网络请求错误'],
  ])('failure: %s', async (_name, body, toast) => {
    reply = { body };
    await failureOf(platformClient.get('/e', {}, at()));
    expect(showErrorToast).toHaveBeenCalledExactlyOnceWith(toast);
  });

  it('a code failure carries code, the body as data and the whole reply as response', async () => {
    reply = { body: { code: 6, message: 'm', data: { x: 1 } } };
    const failure = await failureOf(platformClient.get('/e', {}, at()));
    expect(failure).toMatchObject({ message: 'm', code: 6, data: reply.body, response: { status: 200, data: reply.body } });
    expect(failure.config?.showError).toBe(true);
  });

  it.each([
    ['result', { result: 2, message: 'm' }, 'm'],
    ['ret', { ret: 1, msg: 'n' }, 'n'],
  ])('a %s failure copies the reply members and has no response', async (_name, body, message) => {
    reply = { body };
    const failure = await failureOf(platformClient.get('/e', {}, at()));
    expect(failure).toMatchObject({ message, status: 200, data: body });
    expect(failure.headers).toBeDefined();
    expect(failure.config?.url).toBe('/e');
    expect(failure).not.toHaveProperty('response');
  });
});

describe('transport failures', () => {
  it('a status failure carries response.data and shows the axios text', async () => {
    reply = { status: 422, body: { error_code: 4002, details: [{ message: 'taken' }] } };
    const failure = await failureOf(platformClient.post('/s', { body: {} }, at()));
    expect(failure.message).toBe('Request failed with status code 422');
    expect(failure.response).toMatchObject({ status: 422, data: reply.body });
    expect(failure.config?.showError).toBe(true);
    expect(showErrorToast).toHaveBeenCalledExactlyOnceWith('Request failed with status code 422');
  });

  it('an unreachable service fails with "Network Error"', async () => {
    const closed = createServer();
    await new Promise<void>((resolve) => closed.listen(0, '127.0.0.1', resolve));
    const port = (closed.address() as AddressInfo).port;
    await new Promise<void>((resolve) => closed.close(() => resolve()));
    const failure = await failureOf(platformClient.get('/n', {}, { baseURL: `http://127.0.0.1:${port}` }));
    expect(failure.message).toBe('Network Error');
    expect(showErrorToast).toHaveBeenCalledExactlyOnceWith('Network Error');
  });

  it('a reply later than the time-out fails with the time-out text', async () => {
    reply = { body: { code: 0 }, delayMs: 300 };
    const failure = await failureOf(platformClient.get('/t', {}, { ...at(), timeout: 50 }));
    expect(failure.message).toBe('timeout of 50ms exceeded');
    expect(showErrorToast).toHaveBeenCalledExactlyOnceWith('timeout of 50ms exceeded');
  });
});

describe('showError', () => {
  it.each([
    ['option false', { showError: false }, {}, false],
    ['extra false overrides option true', { showError: true }, { showError: false }, false],
    ['extra true overrides option false', { showError: false }, { showError: true }, true],
  ])('%s', async (_name, options, extra, shown) => {
    reply = { body: { code: 9, message: 'x' } };
    const failure = await failureOf(platformClient.get('/e', options, { ...at(), ...extra }));
    expect(failure.code).toBe(9);
    expect(showErrorToast).toHaveBeenCalledTimes(shown ? 1 : 0);
  });
});
