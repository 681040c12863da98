// Pages of the platform's web host: the stand-in game page and the pages the launcher links to.
import { GAME_ID, GAME_NAME, NEWS } from '../content/catalogue';
import { gameChecks } from './game-checks';
import { gameReport } from './game-report';
import { gameScene } from './game-scene';
import { gameThreads } from './game-threads';
import { html, page } from './layout';

/**
 * Stand-in game page: shows who it was started for and every entry of its query, in order, and
 * runs the checks of what a web game asks of its webview (see game-checks.ts), with its opening
 * sound or without it (a still page), and offers its threaded WebAssembly (game-threads.ts); with a
 * check set through the control port, it runs that and reports the outcome (game-report.ts); with
 * the scene switched on, it draws a WebGL scene whose levels come and go (game-scene.ts).
 */
export function gameRunPage(query: URLSearchParams, options: { sound: boolean; report?: string | null; scene?: boolean }): string {
  const entries = [...query].map(([key, value]) => html`<li><code class="key">${key}</code> = <code class="value">${value}</code></li>`);
  return page(
    `${GAME_NAME} - 游戏中`,
    html`<main>
  <h1>${GAME_NAME}</h1>
  <div class="card">
    <p>欢迎进入游戏（模拟游戏页面）</p>
    <p>用户 ID：<code id="userid">${query.get('userid') ?? ''}</code></p>
    <p>会话 ID：<code id="sessionid">${query.get('sessionid') ?? ''}</code></p>
  </div>
  <h2>启动参数</h2>
  <ul class="plain" id="query">${entries}</ul>
</main>
${gameChecks(query.get('stage') ?? '1', options)}
${gameThreads()}
${options.report ? gameReport(options.report) : ''}
${options.scene ? gameScene() : ''}`,
  );
}

/** The simple link targets of the launcher: game home, VIP, gift packs, customer service. */
export function infoPage(title: string, lines: readonly string[]): string {
  return page(
    title,
    html`<main>
  <h1>${title}</h1>
  <div class="card">${lines.map((l) => html`<p>${l}</p>`)}</div>
  <p class="muted">砾川游戏平台（本地模拟）</p>
</main>`,
  );
}

/** News page of a game, opened by the launcher's "更多" and its news items. */
export function gameDetailPage(gameId: string | null): string {
  if (gameId !== GAME_ID) {
    return infoPage('游戏详情', [`未找到游戏：${gameId ?? '（未提供 gameid）'}`]);
  }
  const items = NEWS.map(
    (n) => html`<li>${n.top ? '【置顶】' : ''}${n.title} <span class="muted">${formatTime(n.onlineTime)}</span></li>`,
  );
  return page(
    `${GAME_NAME} - 新闻中心`,
    html`<main>
  <h1>${GAME_NAME} · 新闻中心</h1>
  <p class="muted">游戏 ID：<code id="gameid">${gameId}</code></p>
  <ul class="plain">${items}</ul>
</main>`,
  );
}

function formatTime(value: string | number): string {
  if (typeof value === 'string') return value.slice(0, 10);
  const d = new Date(value);
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}
