#pragma once

#include "platform/ui/Dialog.h"

/// The precision page of the Edit Feature window (template 28355): four
/// captions (1036, 1037, 506, 509) and their values (1038, 1039, 510, 511),
/// which the view fills. It has no behaviour of its own.
class CPrecisionPage : public plat::ui::Dialog
{
public:
    static constexpr int kTemplateId = 28355;
    static constexpr int kFirstCaption = 1036;
    static constexpr int kSecondCaption = 1037;
    static constexpr int kThirdCaption = 506;
    static constexpr int kFourthCaption = 509;
    static constexpr int kFirstValue = 1038;
    static constexpr int kSecondValue = 1039;
    static constexpr int kThirdValue = 510;
    static constexpr int kFourthValue = 511;

    explicit CPrecisionPage(QWidget* parent);
};
