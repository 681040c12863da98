// The platform's web host: banner and news services, the game-run page and the linked pages.
import { randomBytes } from 'node:crypto';
import { BANNERS, GAME_ID, NEWS } from '../content/catalogue';
import { sendBytes, sendHtml, setCookie, type SimContext } from '../http/context';
import { checkPlatformMarker, EnvelopeCodes, sendEnvelope, sendEnvelopeFailure } from '../http/envelope';
import { setCrossOriginIsolation } from '../http/isolation';
import { Router } from '../http/router';
import { OpeningClip } from '../media/clip';
import { KEYS_PATH } from '../pages/game-checks';
import { REPORT_PATH } from '../pages/game-report';
import { SCENE_PATH } from '../pages/game-scene';
import { gameDetailPage, gameRunPage, infoPage } from '../pages/web-pages';
import { addGameFileRoutes } from './game-files';

export const VISIT_COOKIE = 'lc_visit';
export const CLIENT_DOWNLOAD_PATH = '/download/client';
export const CLIENT_DOWNLOAD_NAME = 'lichuan-client.zip';
export const CLIENT_DOWNLOAD_BODY = 'PK lichuan client (stand-in)';
const MAX_PAGE_SIZE = 100;

/** What the control port changes on the web host. */
export interface WebHostState {
  /** Whether the stand-in game page plays its opening sound (by default); without it, it is a still page. */
  gameSound: boolean;
  /** Whether the game page and its files are served cross-origin isolated, as threaded WebAssembly needs. */
  gameIsolation: boolean;
  /** A check the game page runs as it loads, reporting to REPORT_PATH (game-report.ts); null for none. */
  gameReport: string | null;
  /** Whether the game page draws its WebGL scene and builds a new level every few seconds (game-scene.ts). */
  gameScene: boolean;
}

export interface WebHostOptions {
  pictureOrigin: string;
  /** Path of the customer-service chat page on this host (from the settings file). */
  serviceChatPath: string;
  /** Where the stand-in game's opening clip is made and kept. */
  mediaFolder: string;
  state: WebHostState;
}

/** Sets the visit cookie once per browser, so tests can see cookies travel with later requests. */
export function setVisitCookie(ctx: SimContext): void {
  if (!ctx.cookies[VISIT_COOKIE]) setCookie(ctx, VISIT_COOKIE, randomBytes(12).toString('hex'));
}

function positiveInt(text: string | null, fallback: number): number | undefined {
  if (text === null || text === '') return fallback;
  if (!/^\d+$/.test(text)) return undefined;
  const n = Number(text);
  return n >= 1 ? n : undefined;
}

export function webRouter(options: WebHostOptions): Router {
  const router = new Router();

  router.get('/api/davuzor/v1/game/:gameid/material', (ctx) => {
    if (!checkPlatformMarker(ctx)) return;
    if (ctx.params.gameid !== GAME_ID) {
      sendEnvelopeFailure(ctx, EnvelopeCodes.unknownGame, '游戏不存在');
      return;
    }
    sendEnvelope(ctx, BANNERS.map((b) => ({ id: b.id, url: options.pictureOrigin + b.path })));
  });

  router.get('/api/davuzor/v1/game/:gameid/detail', (ctx) => {
    if (!checkPlatformMarker(ctx)) return;
    if (ctx.params.gameid !== GAME_ID) {
      sendEnvelopeFailure(ctx, EnvelopeCodes.unknownGame, '游戏不存在');
      return;
    }
    const page = positiveInt(ctx.query.get('page'), 1);
    const pageSize = positiveInt(ctx.query.get('pageSize'), 20);
    const type = ctx.query.get('type') ?? '0';
    if (page === undefined || pageSize === undefined || pageSize > MAX_PAGE_SIZE || !/^\d+$/.test(type)) {
      sendEnvelopeFailure(ctx, EnvelopeCodes.badParameters, '参数错误');
      return;
    }
    // Type 0 is the news column; the game has no entries in the other columns.
    const all = type === '0' ? NEWS : [];
    const list = all.slice((page - 1) * pageSize, page * pageSize).map((n) => ({ ...n }));
    sendEnvelope(ctx, { list, pagination: { total: all.length, page, pageSize } });
  });

  router.get('/gamerun', (ctx) => {
    if (options.state.gameIsolation) setCrossOriginIsolation(ctx.res);
    sendHtml(ctx, 200, gameRunPage(ctx.query, { sound: options.state.gameSound, report: options.state.gameReport, scene: options.state.gameScene }));
  });
  addGameFileRoutes(router, () => options.state.gameIsolation);
  // The game's "download the client" link: an attachment, which the program never saves itself.
  router.get(CLIENT_DOWNLOAD_PATH, (ctx) => {
    ctx.res.setHeader('Content-Disposition', `attachment; filename="${CLIENT_DOWNLOAD_NAME}"`);
    sendBytes(ctx, 200, 'application/zip', CLIENT_DOWNLOAD_BODY);
  });
  // The stand-in game's key reports: only recorded, for tests to read back.
  router.post(KEYS_PATH, (ctx) => sendBytes(ctx, 200, 'text/plain; charset=utf-8', ''));
  // The game page's check reports: only recorded, for tests to read back.
  router.post(REPORT_PATH, (ctx) => sendBytes(ctx, 200, 'text/plain; charset=utf-8', ''));
  // The game scene's progress reports: only recorded, for the soak to read back.
  router.post(SCENE_PATH, (ctx) => sendBytes(ctx, 200, 'text/plain; charset=utf-8', ''));
  const clip = new OpeningClip(options.mediaFolder);
  router.get('/media/opening.mp4', async (ctx) => {
    try {
      sendBytes(ctx, 200, 'video/mp4', await clip.bytes());
    } catch (error) {
      sendBytes(ctx, 500, 'text/plain; charset=utf-8', `the opening clip could not be made: ${(error as Error).message}`);
    }
  });
  router.get('/gamehome', (ctx) => sendHtml(ctx, 200, infoPage('游戏官网', ['砾川传说 · 官方网站', '东方奇幻题材网页游戏，微端与网页同步开服。'])));
  router.get('/gamevip', (ctx) => sendHtml(ctx, 200, infoPage('VIP中心', ['VIP 等级、专属客服与尊享礼包。', '累计充值即可提升 VIP 等级。'])));
  router.get('/gamegift', (ctx) => sendHtml(ctx, 200, infoPage('福利礼包', ['新手礼包、节日礼包与微端专属礼包。', '礼包码可在游戏内「福利」面板兑换。'])));
  router.get('/gamedetail', (ctx) => sendHtml(ctx, 200, gameDetailPage(ctx.query.get('gameid'))));
  router.get(options.serviceChatPath, (ctx) =>
    sendHtml(ctx, 200, infoPage('客服中心', ['在线客服工作时间：每天 9:00 - 23:00。', '您好，请问有什么可以帮您？'])),
  );
  return router;
}
