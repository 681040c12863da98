// Where a provider sign-in may return to: only the platform's redirect page on the activity host.
// The account service and the stand-in provider both hold to it, so a code never reaches a page
// of someone else's choosing.

export const PROVIDER_REDIRECT_PATH = '/pc/buypage';

export function isAllowedRedirect(address: string, activityOrigin: string): boolean {
  try {
    const url = new URL(address);
    return url.origin === activityOrigin && url.pathname === PROVIDER_REDIRECT_PATH;
  } catch {
    return false;
  }
}
