// Front-end entry: every window loads this page and shows the view of its webview's label. The
// entry is kept small: it starts what the launcher asks the platform for first (earlyStart.ts),
// then loads the rendering and the one view this window shows, each a file of its own, side by
// side.
import './styles/global.css';
import { startEarlyRequests } from './app/earlyStart';
import { trackFocusSource } from './app/focusSource';
import { loadView } from './app/viewTable';
import { currentWebviewLabel } from './shell/bridge';

startEarlyRequests();
trackFocusSource(document.documentElement);
void loadView(currentWebviewLabel())?.catch(() => {}); // RootView shows what comes of it
void import('./app/mountRoot').then(({ mountRoot }) => mountRoot(document.getElementById('root')!));
