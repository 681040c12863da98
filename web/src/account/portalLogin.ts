// The account portal's login page, where a player whose account needs verifying goes. It is
// addressed by the portal's configured origin: a scheme-relative address would take this page's
// own scheme (the shell's hxqd:) or plain http, which is no place to type a password.
import { settings } from '../config/settings';
import { hasShell, invoke } from '../shell/bridge';

export function portalLoginUrl(returnAddress: string): string {
  const origin = new URL(settings.hosts.portal).origin;
  return `${origin}/lcuser/login.html?redirect_url=${encodeURIComponent(returnAddress)}`;
}

/**
 * Sends the launcher's own page to the portal, which later sends it on to the return address.
 * In the shell the page asks the shell to take it there: a front-end window goes only where the
 * shell sends it, so that no other page (a pop-up holding this window as its opener) can move it.
 */
export function openPortalLogin(returnAddress: string): void {
  const url = portalLoginUrl(returnAddress);
  if (!hasShell()) {
    window.location.assign(url);
    return;
  }
  invoke('webview.navigate', { url }).catch((error: unknown) => console.error(error));
}
