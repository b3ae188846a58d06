/*
 * Builds a script that runs at document creation, in the main world of every frame, and defines
 * window.external as a fixed, non-configurable proxy. The proxy treats a name as known when its
 * leading characters, with full-width forms narrowed to ASCII, match the property name. A known
 * name reads as the property value and takes writes silently; any other name throws a TypeError.
 * The name, the value and the compared length come from the class constants filled into the
 * template.
 */
#include "shell/view/ExternalDispatch.h"

namespace {

// %1 name, %2 value, %3 the number of leading characters compared.
constexpr const char* kInstaller = R"JS(
(function () {
  'use strict';
  var name = '%1', value = '%2', compared = %3;
  // Full-width forms of ASCII characters count as the characters themselves.
  function narrow(text) {
    return text.replace(/[\uFF01-\uFF5E]/g, function (c) {
      return String.fromCharCode(c.charCodeAt(0) - 0xFEE0);
    });
  }
  function known(key) {
    return typeof key === 'string' && key.length >= compared &&
        narrow(key.slice(0, compared)) === name.slice(0, compared);
  }
  function unknownName(key) {
    return new TypeError("Object doesn't support property or method '" + String(key) + "'");
  }
  var external = new Proxy(Object.create(null), {
    get: function (target, key) {
      if (typeof key === 'symbol')
        return undefined;
      if (known(key))
        return value;
      throw unknownName(key);
    },
    set: function (target, key) {
      if (known(key))
        return true;
      throw unknownName(key);
    },
    has: function (target, key) { return known(key); },
    deleteProperty: function () { return false; },
    defineProperty: function () { return false; }
  });
  Object.defineProperty(window, 'external',
      { value: external, writable: false, enumerable: true, configurable: false });
})();
)JS";

}  // namespace

QWebEngineScript CExternalDispatch::Script() const {
    QWebEngineScript script;
    script.setName(QStringLiteral("tessaly-window-external"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    // Subframes get the object too, so pages inside frames see the same window.external.
    script.setRunsOnSubFrames(true);
    // The two-argument arg fills %1 and %2 together; a second call puts the count into %3.
    script.setSourceCode(QString::fromLatin1(kInstaller)
                             .arg(QLatin1String(kPropertyName), QLatin1String(kPropertyValue))
                             .arg(kComparedCharacters));
    return script;
}
