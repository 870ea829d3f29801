// The "surfaces" report: where the native side lays blur and takes clicks. Centres in page
// pixels from the top-left, unrotated sizes, clockwise angles in degrees, opacity 0 to 1.
(function () {
  'use strict';

  function round(value) {
    return Math.round(value * 100) / 100;
  }

  function ofRegion(region) {
    const r = region.el.getBoundingClientRect();
    return {
      id: region.id,
      x: round(r.left + r.width / 2), y: round(r.top + r.height / 2),
      width: round(r.width), height: round(r.height),
      angle: 0, opacity: 1,
    };
  }

  function ofCard(card) {
    const opacity = Number(getComputedStyle(card.card).opacity);
    return {
      id: card.id,
      x: round(card.x), y: round(card.y),
      width: round(card.width), height: round(card.height),
      angle: round(card.angle),
      opacity: Number.isFinite(opacity) ? round(Math.min(1, Math.max(0, opacity))) : 1,
    };
  }

  // A closed fan reports nothing: nothing of it may take clicks.
  function report(open, regions, cards) {
    if (!open) {
      return [];
    }
    return regions.map(ofRegion).concat(cards.map(ofCard)).filter(function (surface) {
      return surface.width > 0 && surface.height > 0;
    });
  }

  window.BrindletFanSurfaces = { report: report };
})();
