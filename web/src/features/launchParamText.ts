import type { QueryValue } from '../platform/queryString';

/** The text of a launch parameter: its first value when the key was repeated, else empty. */
export function launchParamText(value: QueryValue): string {
  if (Array.isArray(value)) return value.length > 0 ? launchParamText(value[0]) : '';
  return typeof value === 'string' ? value : '';
}
