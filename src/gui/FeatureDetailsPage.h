#pragma once

#include "gui/OwnerCancelDialog.h"

class tFeatureViewOwner;

/// The details page of the Edit Feature view (template 28346): the feature's
/// summary in ten static texts (1056, 1055, 1051, 508, 505, 507, 504, 1041,
/// 1040, 506), the offset command 201 and the status command 1049, both run
/// by the view. Cancel goes to the view's window.
class CFeatureDetailsPage : public COwnerCancelDialog
{
public:
    static constexpr int kTemplateId = 28346;
    static constexpr int kOffsetId = 201;
    static constexpr int kStatusId = 1049;

    CFeatureDetailsPage(QWidget* parent, tFeatureViewOwner& owner);

private:
    tFeatureViewOwner& m_owner;
};
