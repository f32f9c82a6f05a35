// The rules that turn an image's raw properties into PhotoMetadata. Nothing fails: a missing
// dictionary, a value of the wrong kind or an empty text leaves the field absent.
#pragma once

#include "media/metadata/ImageProperties.h"
#include "media/metadata/PhotoMetadata.h"

#include <QLocale>

// `region` formats the DNG number texts: the system's region, not the interface language.
PhotoMetadata extractMetadata(const ImageProperties& properties,
                              const QLocale& region = QLocale::system());

// A number with the region's digit grouping and at most three fraction digits, trailing zeros
// dropped ("16,383", "2.8", "0.333").
QString formatMetadataNumber(double value, const QLocale& region);
