import { expect, it } from 'vitest';
import { sessionReplyOf } from './sessionReply';

it.each<[string, unknown, unknown]>([
  ['a good reply, passed on whole', { user_id: 7, sessionid: 'S-7', extra: true }, { user_id: 7, sessionid: 'S-7', extra: true }],
  ['text ids', { user_id: 'U7', sessionid: 'S-7' }, { user_id: 'U7', sessionid: 'S-7' }],
  ['no reply', undefined, {}],
  ['null', null, {}],
  ['text', 'user_id=7', {}],
  ['a list', [{ user_id: 7 }], {}],
  ['ids of other kinds', { user_id: { id: 7 }, sessionid: ['S'] }, {}],
  ['empty and null ids', { user_id: '', sessionid: null, other: 1 }, { other: 1 }],
  ['a number that is no id', { user_id: Number.NaN, sessionid: 'S' }, { sessionid: 'S' }],
])('%s', (_label, reply, expected) => {
  expect(sessionReplyOf(reply)).toEqual(expected);
});
