import { expect, it, vi } from 'vitest';
import { EXIT_WINDOW_LABEL, GAME_WINDOW_LABEL, LAUNCHER_LABEL } from '../shell/windowLabels';

/** Which view files a fresh page has loaded so far. */
const loaded: string[] = [];

/** The view table of a fresh page, whose view files record their loading. */
async function freshTable() {
  vi.resetModules();
  loaded.length = 0;
  vi.doMock('../features/launcher/LauncherView', () => (loaded.push('launcher'), { LauncherView: () => 'launcher' }));
  vi.doMock('../features/game-window/GameWindowView', () => (loaded.push('game window'), { GameWindowView: () => 'game window' }));
  vi.doMock('../features/exit/ExitView', () => (loaded.push('exit'), { ExitView: () => 'exit' }));
  return import('./viewTable');
}

it.each([
  [LAUNCHER_LABEL, 'launcher'],
  [GAME_WINDOW_LABEL, 'game window'],
  [EXIT_WINDOW_LABEL, 'exit'],
])('the %s window loads its own view and no other', async (label, view) => {
  const { loadView } = await freshTable();
  const View = (await loadView(label))!;
  expect((View as () => string)()).toBe(view);
  expect(loaded).toEqual([view]);
});

it.each([['webview_core'], ['toString'], ['unknown'], [undefined]])('a page labelled %s loads no view', async (label) => {
  const { loadView } = await freshTable();
  expect(loadView(label)).toBeUndefined();
  await new Promise((done) => setTimeout(done, 0));
  expect(loaded).toEqual([]);
});

it('loads a view once however often it is asked for', async () => {
  const { loadView } = await freshTable();
  const first = loadView(GAME_WINDOW_LABEL);
  expect(loadView(GAME_WINDOW_LABEL)).toBe(first);
  await first;
  expect(loaded).toEqual(['game window']);
});
