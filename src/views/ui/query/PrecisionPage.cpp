/*
 * Builds the page from its dialog template and adds nothing else.
 */
#include "views/ui/query/PrecisionPage.h"

#include "views/ui/query/QueryTemplates.h"

CPrecisionPage::CPrecisionPage(QWidget* parent)
    : plat::ui::Dialog(LoadQueryTemplate(kTemplateId), parent)
{}
