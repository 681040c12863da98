// Front-end entry: every window loads this page and shows the view of its webview's label. The
// entry is kept small: it starts what the launcher asks the platform for first (earlyStart.ts),
// then loads the views as a file of their own.
import { startEarlyRequests } from './app/earlyStart';

startEarlyRequests();
void import('./app/mountRoot').then(({ mountRoot }) => mountRoot(document.getElementById('root')!));
