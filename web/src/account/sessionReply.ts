// The session every sign-in path ends with, as the account service (or the provider sign-in's
// redirect page) hands it over; read defensively, since it comes from outside this program.
import { isIdentifier, recordOf } from '../platform/replyShapes';

/** The session registration's reply, passed on whole; the sign-in paths read user_id and sessionid. */
export interface SessionReply {
  user_id?: string | number;
  sessionid?: string | number;
  [member: string]: unknown;
}

/**
 * The reply as the sign-in paths may use it: a reply that is not a record reads as an empty one,
 * and a user id or session id that is neither non-empty text nor a number as absent.
 */
export function sessionReplyOf(value: unknown): SessionReply {
  const reply: SessionReply = { ...recordOf(value) };
  if (!isIdentifier(reply.user_id)) delete reply.user_id;
  if (!isIdentifier(reply.sessionid)) delete reply.sessionid;
  return reply;
}
