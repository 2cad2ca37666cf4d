// The JSON wire form: POST (or GET) /<group>/<event>, parameters as a JSON object.
#pragma once

#include "service/wire_form.h"

namespace quarvo {

class JsonWireForm : public WireForm {
 public:
  // Claims every path: it is the fallback form.
  bool Claims(const WireRequest& request) const override;
  WireReply Serve(const WireRequest& request, EventService& events) override;
};

}  // namespace quarvo
