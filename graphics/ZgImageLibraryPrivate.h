// The functions of MagickCore and libtiff that the texture readers call.
// The program is not linked against either library: each is opened
// (dlopen, by its soname) and its functions looked up the first time an
// image is read, so that a run that reads no texture file does not load
// them and the score of libraries they bring in. Internal to graphics/:
// included only by ZgImageLibrary.cpp and ZgImage.cpp.
#pragma once

#include <magick/MagickCore.h>
#include <tiffio.h>

#include <string>

// Each member is the library's function of the same name.
struct ZgMagickCalls {
    decltype(&::MagickCoreGenesis) MagickCoreGenesis;
    decltype(&::MagickCoreTerminus) MagickCoreTerminus;
    decltype(&::SetMagickResourceLimit) SetMagickResourceLimit;
    decltype(&::GetMagickResourceLimit) GetMagickResourceLimit;
    decltype(&::IsRightsAuthorized) IsRightsAuthorized;
    decltype(&::AcquireExceptionInfo) AcquireExceptionInfo;
    decltype(&::DestroyExceptionInfo) DestroyExceptionInfo;
    decltype(&::GetMagickInfo) GetMagickInfo;
    decltype(&::GetImageDecoder) GetImageDecoder;
    decltype(&::AcquireImageInfo) AcquireImageInfo;
    decltype(&::DestroyImageInfo) DestroyImageInfo;
    decltype(&::CopyMagickString) CopyMagickString;
    decltype(&::SetImageInfoBlob) SetImageInfoBlob;
    decltype(&::SplitImageList) SplitImageList;
    decltype(&::DestroyImageList) DestroyImageList;
    decltype(&::DestroyImage) DestroyImage;
    decltype(&::ConstituteImage) ConstituteImage;
    decltype(&::SetImageColorspace) SetImageColorspace;
    decltype(&::TransformImageColorspace) TransformImageColorspace;
    decltype(&::AdaptiveResizeImage) AdaptiveResizeImage;
    decltype(&::IsGrayImage) IsGrayImage;
    decltype(&::GetVirtualPixels) GetVirtualPixels;
};

struct ZgTiffCalls {
    decltype(&::TIFFClientOpen) TIFFClientOpen;
    decltype(&::TIFFClose) TIFFClose;
    decltype(&::TIFFGetField) TIFFGetField;
    decltype(&::TIFFSetField) TIFFSetField;
    decltype(&::TIFFReadRGBAImageOriented) TIFFReadRGBAImageOriented;
    decltype(&::TIFFSetErrorHandler) TIFFSetErrorHandler;
};

// Adds what the library said about a failure, its source position
// (" @ error/cache.c/...") and the name it quotes for the image ("`[0]'")
// left out, as "The image library says: <reason> (<description>).";
// whether it said anything.
bool ZgAddLibraryReason(const ExceptionInfo* exception);
// Whether the library failed for want of its resources: a resource limit
// reached, or a pixel cache it could not have.
bool ZgIsResourceFailure(const ExceptionInfo* exception);

// MagickCore's functions, the library opened on the first call; null when
// it cannot be opened or lacks one of them (then on every call), whyNot
// then saying so. ZgStartImageLibrary calls this before anything else of
// MagickCore; the readers call the functions only after it succeeded.
const ZgMagickCalls* ZgMagick(std::string& whyNot);
// libtiff's functions, the same way.
const ZgTiffCalls* ZgTiff(std::string& whyNot);
