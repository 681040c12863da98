import { useEffect, useState } from 'react';
import type { BannerItem } from '../../platform/contentServices';

export const AUTOPLAY_DELAY_MS = 3000;
export const SLIDE_MS = 500;

/**
 * The banner carousel: plays by itself, pauses under the pointer, wraps round from the last
 * banner to the first, shows dots along its bottom edge, has no arrows and cannot be dragged.
 *
 * Written here rather than taken from a carousel library: the whole shipped script has a size
 * budget, and this needs only a sliding track. To wrap without sliding back over every banner,
 * the track ends with a copy of the first banner; once the slide onto the copy has played, the
 * track jumps back to the real first banner without motion.
 */
export function BannerCarousel({ banners }: { banners: BannerItem[] }) {
  const count = banners.length;
  const [position, setPosition] = useState(0);
  const [moving, setMoving] = useState(true);
  const [paused, setPaused] = useState(false);

  // A new list starts again at its first banner.
  useEffect(() => {
    setMoving(false);
    setPosition(0);
  }, [banners]);

  // Autoplay: the next banner 3000 ms after the last move, unless the pointer is over it.
  useEffect(() => {
    if (count < 2 || paused) return;
    const timer = setTimeout(() => {
      setMoving(true);
      setPosition((current) => Math.min(current + 1, count));
    }, AUTOPLAY_DELAY_MS);
    return () => clearTimeout(timer);
  }, [count, paused, position]);

  // Landing on the copy of the first banner: jump to the real one once the slide has played.
  useEffect(() => {
    if (position < count || count < 2) return;
    const timer = setTimeout(() => {
      setMoving(false);
      setPosition(0);
    }, SLIDE_MS);
    return () => clearTimeout(timer);
  }, [position, count]);

  // After a jump without motion, switch motion back on for the next move (one frame later, so
  // the jump itself is not animated).
  useEffect(() => {
    if (moving) return;
    const frame = requestAnimationFrame(() => requestAnimationFrame(() => setMoving(true)));
    return () => cancelAnimationFrame(frame);
  }, [moving]);

  const slides = count > 1 ? [...banners, banners[0]] : banners;
  const active = count > 0 ? position % count : 0;
  return (
    <div className="banner" onMouseEnter={() => setPaused(true)} onMouseLeave={() => setPaused(false)}>
      <div className="banner_viewport">
        <div
          className="banner_track"
          style={{
            transform: `translateX(${-100 * position}%)`,
            transition: moving ? `transform ${SLIDE_MS}ms ease` : 'none',
          }}
        >
          {slides.map((banner, index) => (
            <div className="banner_slide" key={index < count ? banner.id : `${banner.id}-copy`} aria-hidden={index >= count}>
              <img src={banner.url} alt="" draggable={false} />
            </div>
          ))}
        </div>
      </div>
      {count > 1 && (
        <div className="banner_dots">
          {banners.map((banner, index) => (
            <button
              key={banner.id}
              type="button"
              aria-label={`${index + 1}`}
              className={index === active ? 'banner_dot banner_dot_active' : 'banner_dot'}
              onClick={() => {
                setMoving(true);
                setPosition(index);
              }}
            />
          ))}
        </div>
      )}
    </div>
  );
}
