#pragma once
// The object page scripts reach as window.external. It has one read-only
// property, "xxyyzz", whose value is "Wibble". A name is looked up by its
// first three characters only, compared case-sensitively with character
// width ignored (a full-width "ｘｘｙ" matches): "xxyabc" answers "Wibble"
// too, "XXYYZZ" is an unknown name and reading it throws a script error the
// page can catch. Writing the property does nothing.
#include <QWebEngineScript>

class CExternalDispatch {
public:
    static constexpr const char* kPropertyName = "xxyyzz";
    static constexpr const char* kPropertyValue = "Wibble";
    static constexpr int kComparedCharacters = 3;

    // The script that installs the object in every page and frame as its
    // document is created, before the page's own scripts run.
    QWebEngineScript Script() const;
};
