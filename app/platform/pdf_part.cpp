/*
 * Fetches the PDF part by its name through applicationPart.
 */
#include "platform/pdf_part.h"

#include "platform/application_part.h"

namespace larkmend::platform {

PdfPart& pdfPart()
{
    return applicationPart<PdfPart>(QStringLiteral("pdf_part"));
}

} // namespace larkmend::platform
