#pragma once
// A picture as controls show it: a name (the file's name, or the name a page gives a picture it
// carries built in) and a size in pixels. The pixels themselves are never needed headless.

#include "com/Dispatchable.h"
#include "com/Object.h"

#include <memory>
#include <string>

namespace ui {

class Picture : public com::Object, public com::Dispatchable {
public:
    Picture(std::string name, int widthPixels, int heightPixels);

    // A picture built into a page (a check mark image, a logo).
    static std::shared_ptr<Picture> embedded(std::string name, int widthPixels, int heightPixels);

    const std::string& name() const { return m_name; }
    int widthPixels() const { return m_widthPixels; }
    int heightPixels() const { return m_heightPixels; }
    // The toolkit's picture object answers its size in HIMETRIC (0.01 mm) by name.
    int32_t widthHimetric() const;
    int32_t heightHimetric() const;

protected:
    const com::DispatchTable& dispatchTable() const override;

private:
    std::string m_name;
    int m_widthPixels;
    int m_heightPixels;
};

} // namespace ui
