// What the front end starts before it loads its views. The launcher's first request to the
// platform is its game logo: asked for here, it goes out as soon as the small entry script has
// run, rather than after the views (the bulk of the script) have been fetched, evaluated and have
// drawn the launcher; the logo's picture then takes it from the page's cache. The view's own
// requests (sign-in report, landing report, banners, news) keep their order and start with it.
import { currentWebviewLabel } from '../shell/bridge';
import { LAUNCHER_LABEL } from '../shell/windowLabels';
import { settings } from '../config/settings';

export function preloadLauncherLogo(doc: Document, webviewLabel: string | undefined, logoAddress: string): void {
  if (webviewLabel !== LAUNCHER_LABEL || logoAddress === '') return;
  const link = doc.createElement('link');
  link.setAttribute('rel', 'preload');
  link.setAttribute('as', 'image');
  link.setAttribute('href', logoAddress);
  doc.head.append(link);
}

export function startEarlyRequests(): void {
  preloadLauncherLogo(document, currentWebviewLabel(), settings.pageLogo);
}
