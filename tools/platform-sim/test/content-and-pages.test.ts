// Banners, news, pictures and the pages of the simulated platform.
import { connect } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startSimulator, type Simulator } from '../client';
import { CLIP_PATH } from '../pages/game-checks';
import { GAME_ID, http, SIM_TEST_PORT_OFFSET } from './support';

let sim: Simulator;

beforeAll(async () => {
  sim = await startSimulator({ portOffset: SIM_TEST_PORT_OFFSET });
}, 60_000);

afterAll(async () => {
  await sim?.stop();
});

/** Width and height from a PNG's header chunk. */
function pngSize(bytes: Buffer): { width: number; height: number } {
  expect(bytes.subarray(0, 8).toString('hex')).toBe('89504e470d0a1a0a');
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

async function fetchBytes(url: string): Promise<{ status: number; type: string | null; bytes: Buffer }> {
  const res = await fetch(url);
  return { status: res.status, type: res.headers.get('content-type'), bytes: Buffer.from(await res.arrayBuffer()) };
}

describe('banners', () => {
  it('lists the game banners as {id, url} on the picture host, each a 330 × 192 PNG', async () => {
    const reply = await http(`${sim.urls.web}/api/davuzor/v1/game/${GAME_ID}/material?platform=davuzor`);
    expect(reply.json.code).toBe(0);
    const banners = reply.json.data as { id: number; url: string }[];
    expect(banners.length).toBeGreaterThanOrEqual(2);
    expect(new Set(banners.map((b) => b.id)).size).toBe(banners.length);
    for (const banner of banners) {
      expect(Object.keys(banner)).toEqual(['id', 'url']);
      expect(banner.url.startsWith(`${sim.urls.picture}/`)).toBe(true);
      const picture = await fetchBytes(banner.url);
      expect(picture.status).toBe(200);
      expect(picture.type).toBe('image/png');
      expect(pngSize(picture.bytes)).toEqual({ width: 330, height: 192 });
    }
  });

  it('serves the logo of the settings file, 290 wide', async () => {
    const logo = await fetchBytes(`${sim.urls.picture}/uploads/gamePics/f9c1267a2ba72a7b891914c975da7a46.png`);
    expect(logo.status).toBe(200);
    expect(pngSize(logo.bytes).width).toBe(290);
  });
});

describe('news', () => {
  const newsUrl = (query: string) => `${sim.urls.web}/api/davuzor/v1/game/${GAME_ID}/detail?${query}`;

  it('pages the news with pagination.total, pinned entries first, times in both forms', async () => {
    const reply = await http(newsUrl('platform=davuzor&type=0&page=1&pageSize=20'));
    expect(reply.json.code).toBe(0);
    const { list, pagination } = reply.json.data;
    expect(list.length).toBe(12);
    expect(pagination.total).toBe(12);
    for (const item of list) {
      expect(Object.keys(item)).toEqual(['id', 'title', 'top', 'onlineTime']);
      expect(item.title).toMatch(/[\u4e00-\u9fff]/);
    }
    const pinned = list.map((n: { top: boolean }) => n.top);
    expect(pinned.indexOf(false)).toBeGreaterThan(0);
    expect(pinned.lastIndexOf(true)).toBeLessThan(pinned.indexOf(false));
    expect(list.some((n: { onlineTime: unknown }) => typeof n.onlineTime === 'number')).toBe(true);
    expect(list.some((n: { onlineTime: unknown }) => typeof n.onlineTime === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(n.onlineTime))).toBe(true);
    expect(list.some((n: { onlineTime: unknown }) => typeof n.onlineTime === 'string' && / \d{2}:\d{2}/.test(n.onlineTime))).toBe(true);

    const second = await http(newsUrl('platform=davuzor&type=0&page=2&pageSize=5'));
    expect(second.json.data.list.map((n: { id: number }) => n.id)).toEqual(list.slice(5, 10).map((n: { id: number }) => n.id));
    expect(second.json.data.pagination.total).toBe(12);
  });

  it.each([
    ['no platform marker', 'type=0&page=1&pageSize=20', 1001],
    ['another platform', 'platform=other&type=0', 1002],
    ['a page size of zero', 'platform=davuzor&pageSize=0', 1003],
    ['a page that is not a number', 'platform=davuzor&page=x', 1003],
  ])('fails in the envelope with %s', async (_label, query, code) => {
    const reply = await http(newsUrl(query));
    expect(reply.status).toBe(200);
    expect(reply.json.code).toBe(code);
    expect(reply.json.message).toBeTruthy();
  });

  it.each(['material', 'detail'])('fails %s of an unknown game with code 1004', async (what) => {
    const reply = await http(`${sim.urls.web}/api/davuzor/v1/game/unknown-game/${what}?platform=davuzor`);
    expect(reply.json).toMatchObject({ code: 1004, message: '游戏不存在' });
  });
});

describe('pages', () => {
  it('the game-run page shows userid, sessionid and every query entry, escaped', async () => {
    const q = 'account_id=Q7K&sessionid=s%3Cb%3E1&type=%E5%BE%AE%E7%AB%AF&userid=10000042&x=1&x=2';
    const page = await http(`${sim.urls.web}/gamerun?${q}`);
    expect(page.status).toBe(200);
    expect(page.headers['content-type']).toBe('text/html; charset=utf-8');
    expect(page.text).toContain('<code id="userid">10000042</code>');
    expect(page.text).toContain('<code id="sessionid">s&lt;b&gt;1</code>');
    const entries = [...page.text.matchAll(/<li><code class="key">([^<]*)<\/code> = <code class="value">([^<]*)<\/code><\/li>/g)].map(
      (m) => `${m[1]}=${m[2]}`,
    );
    expect(entries).toEqual(['account_id=Q7K', 'sessionid=s&lt;b&gt;1', 'type=微端', 'userid=10000042', 'x=1', 'x=2']);
  });

  it('the game-run page shows its stage (escaped) and carries the game checks; the opening clip is an MP4', async () => {
    const page = await http(`${sim.urls.web}/gamerun?userid=1&stage=%3Ci%3E2`);
    expect(page.text).toContain('<code id="stage">&lt;i&gt;2</code>');
    expect(page.text).toContain('window.gameProbe = probe');
    expect(page.text).toContain(JSON.stringify(CLIP_PATH));
    const clip = await fetchBytes(sim.urls.web + CLIP_PATH);
    expect(clip.status, clip.bytes.toString().slice(0, 300)).toBe(200);
    expect(clip.type).toBe('video/mp4');
    // An ISO media file whose movie header comes first, so that playback starts without seeking.
    expect(clip.bytes.subarray(4, 8).toString('latin1')).toBe('ftyp');
    const boxes = clip.bytes.toString('latin1');
    expect(boxes.indexOf('moov')).toBeLessThan(boxes.indexOf('mdat'));
    expect(clip.bytes.length).toBeLessThan(200_000);
  }, 60_000);

  it('the portal login page shows its return address escaped, and links back only to the web host', async () => {
    const back = `${sim.urls.web}/gamerun?userid=1&a="b"`;
    const page = await http(`${sim.urls.portal}/lcuser/login.html?redirect_url=${encodeURIComponent(back)}`);
    expect(page.text).toContain(`<code id="redirect_url">${back.replace(/&/g, '&amp;').replace(/"/g, '&quot;')}</code>`);
    expect(page.text).toContain('id="return"');
    const elsewhere = await http(`${sim.urls.portal}/lcuser/login.html?redirect_url=${encodeURIComponent('javascript:alert(1)')}`);
    expect(elsewhere.text).toContain('<code id="redirect_url">javascript:alert(1)</code>');
    expect(elsewhere.text).not.toContain('id="return"');
  });

  // What a reset undoes is checked with everything else the control port sets (cors-and-control.test.ts).
  it('the portal login page turns hostile on request, with its target written as script data', async () => {
    const login = `${sim.urls.portal}/lcuser/login.html?redirect_url=${encodeURIComponent(`${sim.urls.web}/gamerun`)}`;
    expect((await http(login)).text).not.toContain('<script>');
    const target = `${sim.urls.ad}/hijacked</script>?x=1`;
    await sim.hijackPortal(target);
    const hostile = (await http(login)).text;
    expect(hostile).toContain('history.replaceState');
    expect(hostile).toContain(`var target = "${sim.urls.ad}/hijacked\\u003c/script\\u003e?x=1";`);
    await expect(sim.hijackPortal('javascript:alert(1)')).rejects.toThrow(/http or https/);
  });

  it.each([
    ['web', '/gamehome', '游戏官网'],
    ['web', '/gamevip', 'VIP中心'],
    ['web', '/gamegift', '福利礼包'],
    ['web', '/service/chat', '客服中心'],
    ['web', `/gamedetail?gameid=${GAME_ID}`, '新闻中心'],
    ['portal', '/policy/privacy.html', '隐私协议'],
    ['app', '/policy/lichuan-user-agreement', '用户协议'],
  ] as const)('%s serves %s', async (host, path, title) => {
    const page = await http(sim.urls[host] + path);
    expect(page.status).toBe(200);
    expect(page.text).toContain(`<h1>`);
    expect(page.text).toContain(title);
  });

  it('answers unknown paths with 404 and wrong methods with 405', async () => {
    expect((await http(`${sim.urls.web}/nope`)).status).toBe(404);
    const wrong = await http(`${sim.urls.web}/gamerun`, { method: 'DELETE' });
    expect(wrong.status).toBe(405);
    expect(wrong.headers.allow).toBe('GET');
  });

  it('answers a request whose address does not parse with 400, and keeps serving', async () => {
    const port = Number(new URL(sim.urls.web).port);
    const statusLine = await new Promise<string>((resolve, reject) => {
      const socket = connect(port, '127.0.0.1', () => socket.write('GET http://[bad HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n'));
      let text = '';
      socket.on('data', (d) => (text += d.toString()));
      socket.on('close', () => resolve(text.split('\r\n')[0]));
      socket.on('error', reject);
    });
    expect(statusLine).toBe('HTTP/1.1 400 Bad Request');
    expect((await http(`${sim.urls.web}/gamehome`)).status).toBe(200);
  });
});
