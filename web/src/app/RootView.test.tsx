import { render, waitFor } from '@testing-library/preact';
import { afterEach, expect, it, vi } from 'vitest';
import { installFakeBridge, uninstallFakeBridge } from '../testing/fakeBridge';
import { RootView } from './RootView';
import { EXIT_WINDOW_LABEL, GAME_WINDOW_LABEL, LAUNCHER_LABEL } from '../shell/windowLabels';

vi.mock('../features/launcher/LauncherView', () => ({ LauncherView: () => <p>launcher</p> }));
const breaking = vi.hoisted(() => ({ view: false }));
vi.mock('../features/game-window/GameWindowView', () => ({
  GameWindowView: () => {
    if (breaking.view) throw new Error('view broke');
    return <p>game window</p>;
  },
}));
vi.mock('../features/exit/ExitView', () => ({ ExitView: () => <p>exit</p> }));

afterEach(uninstallFakeBridge);

it.each([
  [LAUNCHER_LABEL, 'launcher'],
  [GAME_WINDOW_LABEL, 'game window'],
  [EXIT_WINDOW_LABEL, 'exit'],
  ['webview_core', ''],
  ['toString', ''],
  ['unknown', ''],
])('webview label %s shows "%s"', async (label, text) => {
  const shell = installFakeBridge({ windowLabel: label });
  const { container } = render(<RootView />);
  await waitFor(() => expect(container.textContent).toBe(text));
  // Choosing the view needs no request to the shell.
  expect(shell.calls).toEqual([]);
});

it('shows nothing outside the shell', () => {
  const { container } = render(<RootView />);
  expect(container.innerHTML).toBe('');
});

it('chooses by the webview label, not the window label', async () => {
  installFakeBridge({ windowLabel: LAUNCHER_LABEL, webviewLabel: EXIT_WINDOW_LABEL });
  const { container } = render(<RootView />);
  await waitFor(() => expect(container.textContent).toBe('exit'));
});

it('a view that breaks while drawing leaves an empty page, and nothing escapes', async () => {
  installFakeBridge({ windowLabel: GAME_WINDOW_LABEL });
  const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
  breaking.view = true;
  try {
    const { container } = render(<RootView />);
    await waitFor(() => expect(logged).toHaveBeenCalled());
    expect(container.innerHTML).toBe('');
  } finally {
    breaking.view = false;
    logged.mockRestore();
  }
});
