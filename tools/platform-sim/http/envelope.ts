// The platform's reply envelope for its content and advertising services: {code, message, data},
// always with status 200; a failure is a code above 0.
import { sendJson, type SimContext } from './context';

export const PLATFORM_MARKER = 'davuzor';

export const EnvelopeCodes = {
  missingPlatform: 1001,
  unknownPlatform: 1002,
  badParameters: 1003,
  unknownGame: 1004,
} as const;

export function sendEnvelope(ctx: SimContext, data: unknown): void {
  sendJson(ctx, 200, { code: 0, message: 'success', data });
}

export function sendEnvelopeFailure(ctx: SimContext, code: number, message: string): void {
  sendJson(ctx, 200, { code, message, data: null });
}

/** Answers the failure itself and returns false when the platform marker is missing or wrong. */
export function checkPlatformMarker(ctx: SimContext): boolean {
  const platform = ctx.query.get('platform');
  if (platform === null || platform === '') {
    sendEnvelopeFailure(ctx, EnvelopeCodes.missingPlatform, '缺少平台标识');
    return false;
  }
  if (platform !== PLATFORM_MARKER) {
    sendEnvelopeFailure(ctx, EnvelopeCodes.unknownPlatform, `未知平台: ${platform}`);
    return false;
  }
  return true;
}
