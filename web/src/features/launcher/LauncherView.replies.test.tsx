// The launcher against replies of every shape the content services might send, through the real
// services and platform client (only the HTTP transport is replaced): a bad entry is skipped, a
// bad reply reads as empty, nothing is shown to the player, and the sign-in panel keeps working.
import { act, cleanup, fireEvent, render, waitFor } from '@testing-library/preact';
import type { AxiosAdapter, InternalAxiosRequestConfig } from 'axios';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { platformAxios } from '../../platform/platformClient';
import { resetToastsForTesting } from '../../components/ui/toast/toast';
import { installFakeBridge, uninstallFakeBridge } from '../../testing/fakeBridge';
import { LauncherView } from './LauncherView';
import { LAUNCHER_LABEL } from '../../shell/windowLabels';

// Either list part can be made to break while drawing, whatever it is given.
const breaking = vi.hoisted(() => ({ part: undefined as 'banner' | 'news' | undefined }));
vi.mock('./BannerCarousel', async (original) => {
  const { BannerCarousel } = await original<typeof import('./BannerCarousel')>();
  return {
    BannerCarousel: (props: Parameters<typeof BannerCarousel>[0]) => {
      if (breaking.part === 'banner') throw new Error('carousel broke');
      return BannerCarousel(props);
    },
  };
});
vi.mock('./NewsPanel', async (original) => {
  const { NewsPanel } = await original<typeof import('./NewsPanel')>();
  return {
    NewsPanel: (props: Parameters<typeof NewsPanel>[0]) => {
      if (breaking.part === 'news') throw new Error('news list broke');
      return NewsPanel(props);
    },
  };
});

const GOOD_NEWS = '{"id":1,"title":"开服","onlineTime":"2026-03-05"}';
const GOOD_BANNER = '{"id":1,"url":"a.png"}';

let replies: Record<string, string>;
// Failures that escaped every handler: a render that broke on a reply surfaces here.
let escaped: unknown[];
const keep = (reason: unknown) => escaped.push(reason);
const originalAdapter = platformAxios.defaults.adapter;

// Answers every request with status 200 and the raw text the table holds for its path; axios
// parses it as it would a real reply.
const adapter: AxiosAdapter = async (config: InternalAxiosRequestConfig) => {
  const path = new URL(config.url!, config.baseURL).pathname;
  const data = replies[path] ?? '{"code":0,"data":{}}';
  return { data, status: 200, statusText: 'OK', headers: { 'content-type': 'application/json' }, config, request: {} };
};

beforeEach(() => {
  window.history.replaceState(null, '', '/index.html?gameid=G1');
  installFakeBridge({ windowLabel: LAUNCHER_LABEL });
  platformAxios.defaults.adapter = adapter;
  escaped = [];
  breaking.part = undefined;
  process.on('unhandledRejection', keep);
  process.on('uncaughtException', keep);
});
afterEach(async () => {
  process.off('unhandledRejection', keep);
  process.off('uncaughtException', keep);
  cleanup();
  uninstallFakeBridge();
  platformAxios.defaults.adapter = originalAdapter;
  await act(() => resetToastsForTesting());
  vi.restoreAllMocks();
});

const texts = (root: Element, selector: string) => [...root.querySelectorAll(selector)].map((element) => element.textContent);
const sources = (root: Element) => [...root.querySelectorAll('.banner_slide:not([aria-hidden="true"]) img')].map((image) => image.getAttribute('src'));

it.each<[string, string, string, (string | null)[], string[]]>([
  ['a null and a bare id among the news', '{"code":0,"data":[]}', '{"code":0,"data":{"list":[null,{"id":1}]}}', [], []],
  ['a null and a bare id among the banners', '{"code":0,"data":[null,{"id":1}]}', '{"code":0,"data":{"list":[]}}', [], []],
  ['a news title that is a record', '{"code":0,"data":[]}', '{"code":0,"data":{"list":[{"id":1,"title":{"a":1},"onlineTime":"2026-03-05"}]}}', [], []],
  ['one bad entry between good ones', `{"code":0,"data":[${GOOD_BANNER},7,{"id":2,"url":"b.png"}]}`, `{"code":0,"data":{"list":[${GOOD_NEWS},"x",{"id":2,"title":"维护","onlineTime":1772668800000}]}}`, ['a.png', 'b.png'], ['公告开服03-05', '公告维护03-05']],
  ['a repeated id', `{"code":0,"data":[${GOOD_BANNER},{"id":1,"url":"b.png"}]}`, `{"code":0,"data":{"list":[${GOOD_NEWS},${GOOD_NEWS}]}}`, ['a.png'], ['公告开服03-05']],
  ['replies that are not JSON', '<html>busy</html>', '{"code":0,"data":{"list":[', [], []],
  ['replies of the wrong kind', '{"code":0,"data":{"list":[{"id":1,"url":"a.png"}]}}', '{"code":0,"data":[{"id":1,"title":"t","onlineTime":"2026-03-05"}]}', [], []],
])('%s: skipped or empty, silently, and the sign-in panel still works', async (_label, banners, news, shownBanners, shownNews) => {
  replies = { '/api/davuzor/v1/game/G1/material': banners, '/api/davuzor/v1/game/G1/detail': news };
  const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
  const view = render(<LauncherView />);
  await act(async () => {});
  await waitFor(() => expect(document.querySelector('.news_list, .news')).not.toBeNull());

  expect(sources(view.container)).toEqual(shownBanners);
  expect(texts(view.container, '.news_item')).toEqual(shownNews);
  // Neither a failed part nor a message: the replies were read, not broken on.
  expect(view.container.querySelector('.banner_viewport')).not.toBeNull();
  expect(view.container.querySelector('.news_list')).not.toBeNull();
  expect(escaped).toEqual([]);
  expect(logged).not.toHaveBeenCalled();
  expect(document.querySelector('.toast-message')).toBeNull();

  // The form answers: with the policy box cleared, the start picture asks for it.
  fireEvent.click(view.container.querySelector('.check_policy input')!);
  fireEvent.click(view.container.querySelector('.right .submit')!);
  await waitFor(() => expect(document.querySelector('.toast-message')?.textContent).toBe('请勾选用户协议'));
});

it.each([
  ['banner', '.banner', '.news_item'],
  ['news', '.news', '.banner_slide'],
] as const)('a %s part that breaks while drawing gives way to an empty box; the rest of the launcher keeps working', async (part, box, neighbour) => {
  replies = {
    '/api/davuzor/v1/game/G1/material': `{"code":0,"data":[${GOOD_BANNER},{"id":2,"url":"b.png"}]}`,
    '/api/davuzor/v1/game/G1/detail': `{"code":0,"data":{"list":[${GOOD_NEWS}]}}`,
  };
  vi.spyOn(console, 'error').mockImplementation(() => {});
  breaking.part = part;
  const view = render(<LauncherView />);
  await waitFor(() => expect(view.container.querySelectorAll(neighbour).length).toBeGreaterThan(0));
  // The broken part's box keeps its place in the layout, empty.
  expect(view.container.querySelector(box)!.childElementCount).toBe(0);
  expect(escaped).toEqual([]);
  expect(document.querySelector('.toast-message')).toBeNull();
  fireEvent.click(view.container.querySelector('.check_policy input')!);
  fireEvent.click(view.container.querySelector('.right .submit')!);
  await waitFor(() => expect(document.querySelector('.toast-message')?.textContent).toBe('请勾选用户协议'));
});
