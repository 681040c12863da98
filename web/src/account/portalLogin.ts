// The account portal's login page, where a player whose account needs verifying goes. It is
// addressed by the portal's configured origin: a scheme-relative address would take this page's
// own scheme (the shell's hxqd:) or plain http, which is no place to type a password.
import { settings } from '../config/settings';

export function portalLoginUrl(returnAddress: string): string {
  const origin = new URL(settings.hosts.portal).origin;
  return `${origin}/lcuser/login.html?redirect_url=${encodeURIComponent(returnAddress)}`;
}

/** Sends the launcher's own page to the portal, which later sends it on to the return address. */
export function openPortalLogin(returnAddress: string): void {
  window.location.assign(portalLoginUrl(returnAddress));
}
