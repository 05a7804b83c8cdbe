// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

namespace Mervak {

/*!
    The busy cursor of one background call: shown while the object lives, restored once by
    release() or, at the latest, by its destruction. A background call holds it by shared
    pointer in its work and completion steps, so the cursor comes back also when the
    completion is dropped because its window closed meanwhile. The last holder may be
    released on a worker thread; the cursor is then restored on the user-interface thread.
*/
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

    // Restores the cursor now (before a message is shown); later calls do nothing.
    void release();

private:
    bool m_shown = true;
};

} // namespace Mervak
