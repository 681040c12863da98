// Sign-in through a QQ or WeChat account. The launcher opens the provider's authorisation page in
// a pop-up; the platform's redirect page, which the provider sends the pop-up on to, completes the
// sign-in and posts an "xauth_result" message with the session to its opener, this page.
import { useCallback, useEffect, useRef } from 'react';
import { md5 } from 'js-md5';
import { settings } from '../config/settings';
import { getProviderUri, type SessionReply } from './accountClient';
import { sessionReplyOf } from './sessionReply';
import { FALLBACK_ERROR_TEXT } from '../platform/platformClient';
import { recordOf } from '../platform/replyShapes';
import { showErrorToast } from '../components/ui/toast/toast';

export const AuthProvider = {
  QQ: settings.providers.QQ,
  WX: settings.providers.WX,
} as const;

export type AuthProviderName = keyof typeof AuthProvider;
export type AuthProviderId = (typeof AuthProvider)[AuthProviderName];

/** The provider id for a provider named by its `AuthProvider` member ("QQ", "WX") or by its id. */
export function providerIdOf(provider: AuthProviderName | AuthProviderId): AuthProviderId {
  return Object.hasOwn(AuthProvider, provider) ? AuthProvider[provider as AuthProviderName] : provider;
}

export interface ProviderSignInOptions {
  onSuccess: (reply: SessionReply) => void;
}

const RESULT_ACTION = 'xauth_result';

/** Origins whose "xauth_result" messages are believed: the redirect page's and this page's own. */
function trustedOrigins(): Set<string> {
  const origins = new Set([new URL(settings.hosts.activity).origin]);
  // An opaque origin ("null") is shared by every sandboxed or data: document, so it never vouches.
  if (window.location.origin !== 'null') origins.add(window.location.origin);
  return origins;
}

/** Whether a message is a provider result this page believes. */
function isAcceptedResult(event: MessageEvent, origins: Set<string>): boolean {
  const data: unknown = event.data;
  return (
    typeof data === 'object' &&
    data !== null &&
    (data as { action?: unknown }).action === RESULT_ACTION &&
    origins.has(event.origin)
  );
}

/**
 * Whether the account service's provider address is a web page. The pop-up shares this page's
 * origin until it navigates, so a "javascript:" or "data:" address would run as this page.
 */
function isWebAddress(text: unknown): text is string {
  if (typeof text !== 'string') return false;
  try {
    const { protocol } = new URL(text);
    return protocol === 'https:' || protocol === 'http:';
  } catch {
    return false;
  }
}

/** Listens for the provider result while the calling component is mounted. */
export function useProviderSignIn({ onSuccess }: ProviderSignInOptions): {
  getAuthUrl: (providerId: string, redirectUri: string) => Promise<string>;
} {
  const onSuccessRef = useRef(onSuccess);
  onSuccessRef.current = onSuccess;

  useEffect(() => {
    const origins = trustedOrigins();
    const listener = (event: MessageEvent) => {
      if (!isAcceptedResult(event, origins)) return;
      onSuccessRef.current(sessionReplyOf((event.data as { payload?: unknown }).payload));
    };
    window.addEventListener('message', listener);
    return () => window.removeEventListener('message', listener);
  }, []);

  const getAuthUrl = useCallback(async (providerId: string, redirectUri: string) => {
    const reply = await getProviderUri({
      query: {
        client_id: settings.clientId,
        provider_id: providerId,
        redirect_uri: redirectUri,
        state: md5(providerId),
      },
    });
    // Without a web address there is nothing to open; a blank pop-up would only confuse the player,
    // who is told as for any other failed provider request.
    const { uri } = recordOf(reply);
    if (!isWebAddress(uri)) {
      showErrorToast(FALLBACK_ERROR_TEXT);
      throw new Error('The account service gave no provider address');
    }
    return uri;
  }, []);

  return { getAuthUrl };
}
