// ZtTexture: the base toolkit's texture interface. The graphics library's
// textures derive from it; it holds nothing of its own.
#pragma once

class ZtTexture {
public:
    virtual ~ZtTexture() = default;
};
