#pragma once
// Where an instrument window stands and whether it is open, as its model keeps
// it for the settings section: the window reports every move or resize, and the
// model shows or hides it.

#include "SectionText.h"

namespace bw {

struct WindowPlacement {
    int left = 0, top = 0, width = 15000, height = 5000; // twips
    bool loaded = true;

    void get(int& l, int& t, int& w, int& h) const
    {
        l = left;
        t = top;
        w = width;
        h = height;
    }
    void set(int l, int t, int w, int h)
    {
        left = l;
        top = t;
        width = w;
        height = h;
    }

    // Shows or hides the window and keeps the flag; without a window nothing changes.
    template <typename View> void show(View* window, bool visible)
    {
        if (!window)
            return;
        window->Visible(visible);
        loaded = visible;
    }

    // The keys WindowLeft, WindowTop, WindowWidth, WindowHeight and WindowLoaded.
    void save(cfg::SectionWriter& out) const
    {
        out.integer("WindowLeft", left);
        out.integer("WindowTop", top);
        out.integer("WindowWidth", width);
        out.integer("WindowHeight", height);
        out.flag("WindowLoaded", loaded);
    }
    void load(cfg::SectionReader& in)
    {
        left = in.integer("WindowLeft", "0");
        top = in.integer("WindowTop", "0");
        width = in.integer("WindowWidth", "15000");
        height = in.integer("WindowHeight", "5000");
        loaded = in.flag("WindowLoaded", "1");
    }
};

} // namespace bw
